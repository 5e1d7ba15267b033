"""Every input kind read and every output kind made, the outputs read back by zxing-cpp."""
import io
import os
import pathlib
import re

import numpy as np
import pytest
import zxingcpp
from PIL import Image

import glyphor

TEXT = "Glyphor 二维码 io 0123"


@pytest.fixture(scope="module")
def symbol():
    return glyphor.make(TEXT, level="q")


@pytest.fixture(scope="module")
def png_path(tmp_path_factory, symbol):
    path = tmp_path_factory.mktemp("io") / "s.png"
    symbol.save(path, module_size=3)
    return path


def encoded(path, fmt, **options):
    out = io.BytesIO()
    Image.open(path).convert("RGB").save(out, fmt, **options)
    return out.getvalue()


def crop_in_place(path):
    """A view into a larger picture: rows padded, read without a copy."""
    big = np.full((200, 220, 3), 255, np.uint8)
    small = np.asarray(Image.open(path).convert("RGB"))
    big[10:10 + small.shape[0], 20:20 + small.shape[1]] = small
    return big[5:195, 10:215]


INPUTS = {
    "str path": str,
    "pathlib": lambda p: p,
    "bytes path": lambda p: os.fsencode(str(p)),
    "png bytes": lambda p: p.read_bytes(),
    "bytearray": lambda p: bytearray(p.read_bytes()),
    "memoryview": lambda p: memoryview(p.read_bytes()),
    "BytesIO": lambda p: io.BytesIO(p.read_bytes()),
    "open file": lambda p: open(p, "rb"),
    "jpeg bytes": lambda p: encoded(p, "JPEG", quality=95),
    "bmp bytes": lambda p: encoded(p, "BMP"),
    "gif bytes": lambda p: encoded(p, "GIF"),
    "webp bytes": lambda p: encoded(p, "WEBP", lossless=True),
    "tiff bytes": lambda p: encoded(p, "TIFF", compression="tiff_lzw"),
    "ppm bytes": lambda p: encoded(p, "PPM"),
    "grey array": lambda p: np.asarray(Image.open(p).convert("L")),
    "rgb array": lambda p: np.asarray(Image.open(p).convert("RGB")),
    "rgba array": lambda p: np.asarray(Image.open(p).convert("RGBA")),
    "strided crop": crop_in_place,
    "every other column": lambda p: np.repeat(np.asarray(Image.open(p).convert("L")), 2,
                                              axis=1)[:, ::2],
    "fortran order": lambda p: np.asfortranarray(np.asarray(Image.open(p).convert("RGB"))),
    "pil L": lambda p: Image.open(p).convert("L"),
    "pil RGBA": lambda p: Image.open(p).convert("RGBA"),
    "pil P": lambda p: Image.open(p).convert("P"),
    "pil 1": lambda p: Image.open(p).convert("1", dither=Image.Dither.NONE),
}


@pytest.mark.parametrize("kind", INPUTS)
def test_every_input_kind_reads(kind, png_path, symbol):
    source = INPUTS[kind](png_path)
    results = glyphor.read(source)
    assert [r.text for r in results] == [TEXT]
    assert (results[0].version, results[0].level, results[0].mask) == (
        symbol.version, "Q", symbol.mask)
    if hasattr(source, "close"):
        source.close()


def svg_to_pil(svg):
    """Draws the SVG's light square and dark path of unit rectangles, one pixel a unit."""
    side = int(re.search(r'viewBox="0 0 (\d+) \d+"', svg).group(1))
    image = Image.new("L", (side, side), 255)
    for x, y, w in re.findall(r"M(\d+) (\d+)h(\d+)v1h-\d+z", svg):
        for dx in range(int(w)):
            image.putpixel((int(x) + dx, int(y)), 0)
    return image.resize((side * 4, side * 4), Image.NEAREST)


def from_data_uri(uri):
    import base64
    head, data = uri.split(",", 1)
    assert head in ("data:image/png;base64", "data:image/bmp;base64")
    return Image.open(io.BytesIO(base64.b64decode(data)))


def saved(symbol, tmp_path, name):
    path = tmp_path / name
    symbol.save(path, module_size=3)
    return Image.open(path)


def saved_to_file(symbol, tmp_path):
    out = io.BytesIO()
    symbol.save(out, module_size=3)
    return Image.open(io.BytesIO(out.getvalue()))


OUTPUTS = {
    "save png": lambda s, t: saved(s, t, "o.png"),
    "save bmp": lambda s, t: saved(s, t, "o.bmp"),
    "save bytes path": lambda s, t: (s.save(os.fsencode(str(t / "b.png"))),
                                     Image.open(t / "b.png"))[1],
    "save file object": saved_to_file,
    "png()": lambda s, t: Image.open(io.BytesIO(s.png(module_size=2))),
    "bmp()": lambda s, t: Image.open(io.BytesIO(s.bmp(module_size=2))),
    "mono bmp()": lambda s, t: Image.open(io.BytesIO(s.bmp(module_size=2, monochrome=True))),
    "svg()": lambda s, t: svg_to_pil(s.svg()),
    "save svg": lambda s, t: (s.save(t / "o.svg"), svg_to_pil((t / "o.svg").read_text()))[1],
    "to_pil()": lambda s, t: s.to_pil(module_size=3),
    "data_uri()": lambda s, t: from_data_uri(s.data_uri()),
    "data_uri(bmp)": lambda s, t: from_data_uri(s.data_uri("bmp")),
}


@pytest.mark.parametrize("kind", OUTPUTS)
def test_every_output_kind_reads_in_zxing_cpp_and_back_here(kind, tmp_path, symbol):
    image = OUTPUTS[kind](symbol, tmp_path).convert("RGB")
    theirs = zxingcpp.read_barcodes(image)
    assert [r.text for r in theirs] == [TEXT]
    assert [r.text for r in glyphor.read(image)] == [TEXT]


def test_svg_is_text_and_data_uri_of_svg():
    s = glyphor.make("svg")
    assert isinstance(s.svg(), str) and s.svg().startswith("<?xml")
    assert s.data_uri("svg").startswith("data:image/svg+xml;base64,")
    with pytest.raises(ValueError):
        s.data_uri("gif")


def test_zxing_cpp_pictures_read_here():
    for text in ["zxing made", "ZXING 123"]:
        image = zxingcpp.write_barcode(zxingcpp.BarcodeFormat.QRCode, text, width=120,
                                       height=120)
        assert [r.text for r in glyphor.read(np.asarray(image))] == [text]


def test_a_process_pool_reads_a_folder(tmp_path):
    import multiprocessing
    paths = []
    for k in range(6):
        path = tmp_path / ("p%d.png" % k)
        glyphor.make("pool %d" % k).save(path)
        paths.append(str(path))
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        results = pool.map(glyphor.read, paths)
    assert [r[0].text for r in results] == ["pool %d" % k for k in range(6)]
