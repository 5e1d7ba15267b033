// The picture kinds beyond BMP, PNG and JPEG read from the command line as zbarimg reads the
// same files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/more_picture_files.h"
#include "support/process.h"
#include "support/test_symbols.h"

namespace glyphor {
namespace {

TEST(PictureFormatsCommand, EveryKindReadsAsZbarimgReadsIt) {
    test::TempDir dir;
    const std::string text = "Picture kinds 12345";
    const test::MadeSymbol made = test::makeSymbolImage(text, 1, 0, -1, 3);
    ASSERT_TRUE(made.ok);
    const Raster& picture = made.image;
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"a.gif", test::encodeGif(picture)},
        {"interlaced.gif", test::encodeGif(picture, {.interlaced = true})},
        {"a.webp", test::encodeWebp(picture)},
        {"lossy.webp", test::encodeWebp(picture, false)},
        {"a.tif", test::encodeTiff(picture, {.compression = 5})},
        {"grey.tiff", test::encodeTiff(picture, {.compression = 8, .grey = true})},
        {"a.pbm", test::encodePnm(picture, 4)},
        {"plain.pgm", test::encodePnm(picture, 2)},
        {"a.ppm", test::encodePnm(picture, 6)},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        paths.push_back(dir.file(c.name));
        test::writeFileBytes(paths.back(), c.file);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const test::ProcessResult ours = test::runProcess({GLYPHOR_CLI, "decode", path});
        EXPECT_EQ(ours.exitCode, 0) << ours.err;
        EXPECT_EQ(ours.out, text + "\n");
        const test::ProcessResult zbar = test::runProcess({ZBARIMG, "-q", "--raw", path});
        EXPECT_EQ(zbar.exitCode, 0) << zbar.err;
        EXPECT_EQ(zbar.out, ours.out);
    }
}

}  // namespace
}  // namespace glyphor
