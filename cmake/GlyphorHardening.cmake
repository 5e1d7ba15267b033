# Debian's hardening flags, as dpkg-buildflags gives them with hardening=+all: stack
# protector, format checks, fortified functions, read-only relocations bound at load time and
# position-independent programs. Not with the sanitizers, which bring their own checks.
option(GLYPHOR_HARDENING "Build with Debian's hardening flags" ON)
if(NOT GLYPHOR_HARDENING OR GLYPHOR_SANITIZE OR GLYPHOR_FUZZ)
    return()
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# _FORTIFY_SOURCE needs optimisation and warns without it; undefined first, as a compiler
# may define it already.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
