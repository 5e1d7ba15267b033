#pragma once

namespace glyphor {

// The decoder's stage messages, carried by DecodeError (UTF-8).
inline constexpr const char* kFinderCountMessage = "Invalid number of Finder Pattern detected";
inline constexpr const char* kVersionInfoMessage = "版本信息纠错失败";
inline constexpr const char* kAlignmentOutMessage =
    "Alignment Pattern finder exceeded out of image";
inline constexpr const char* kSamplingOutMessage = "Sampling grid pointed out of image";
inline constexpr const char* kFormatInfoMessage = "格式信息纠错失败";
inline constexpr const char* kUnsupportedModeMessage = "不支持的字符集";
// A Reed-Solomon block with more errors than its error-correction codewords can mend.
inline constexpr const char* kDataCorrectionMessage = "数据纠错失败";
// The data decoder's own guard: a version outside 1 to 40, or a side that does not match it.
inline constexpr const char* kDecoderVersionMessage = "无效的版本号";

// Cases the stages above do not name; worded in the same manner.
inline constexpr const char* kCentresCoincideMessage = "Finder Pattern centres coincide";
inline constexpr const char* kVersionRangeMessage =
    "Finder Pattern distance gives no valid version";
inline constexpr const char* kParallelGridMessage = "Sampling grid lines do not cross";
inline constexpr const char* kEmptyPictureMessage = "The picture has no pixels";
inline constexpr const char* kPictureTooLargeMessage =
    "The picture is too large to search (25000 pixels or more on a side)";

}  // namespace glyphor
