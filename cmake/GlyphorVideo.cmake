# Frames of video files, streams and cameras for the reader, over FFmpeg's libraries: a
# library of its own, so that the core keeps its few dependencies. It calls only the public
# API; the program linking it brings the core (shared or static).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavdevice libavutil
                  libswscale)
file(GLOB VIDEO_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/video/*.cpp)
add_library(glyphor_video STATIC ${VIDEO_SOURCES})
set_target_properties(glyphor_video PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(glyphor_video PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
target_link_libraries(glyphor_video PUBLIC PkgConfig::FFMPEG Threads::Threads)
# Its interface alone, include/glyphor/video, for fronts that see only public headers: the
# library linked without the source folders it is built with.
add_library(glyphor_video_public INTERFACE)
target_include_directories(glyphor_video_public INTERFACE
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)
target_link_libraries(glyphor_video_public INTERFACE $<LINK_ONLY:glyphor_video>)
