"""rMQR through the Python module: made as zint makes it for the same settings, read back
by the module itself saying its size, pickled, and the settings rMQR lacks refused."""
import pickle
import shutil
import subprocess

import numpy as np
import pytest

import glyphor

ZINT = shutil.which("zint")
assert ZINT, "zint is needed"

# make()'s settings, the size made, and zint's --vers for the same settings (the size's place
# from R7x43 = 1, 33 to 38 for the smallest area of height 7 to 17, None for the smallest).
CASES = [
    (dict(rmqr=True), "LOT-7 BOX 12", "M", "R13x27", None),
    (dict(rmqr=True, level="H"), "https://example.com", "H", "R17x43", None),
    (dict(size="R13x59", level="H"), "example.com/rmqr", "H", "R13x59", 19),
    (dict(rmqr=True, size="r7x43"), "1234567", "M", "R7x43", 1),
    (dict(height=7), "ABC-0123", "M", "R7x59", 33),
    (dict(rmqr=True, height=15, level="h"), "0123456789012345", "H", "R15x43", 37),
    (dict(width=43), "width 43", "M", "R9x43", 6),
    (dict(height=17, width=139), "the widest and highest rMQR size", "M", "R17x139", 32),
]


def zint_modules(text, level, vers):
    args = [ZINT, "-b", "RMQR", "--dump", "-d", text, "--secure=" + ("4" if level == "H" else "2")]
    if vers:
        args.append(f"--vers={vers}")
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    rows = ["".join(f"{int(c, 16):04b}" for c in line if c != " ") for line in out.splitlines()
            if line.strip()]
    return np.array([[int(b) for b in row] for row in rows], np.uint8)


@pytest.mark.parametrize("options,text,level,size,vers", CASES)
def test_modules_are_zints_and_read_back(options, text, level, size, vers):
    symbol = glyphor.make(text, **options)
    height, width = (int(n) for n in size[1:].split("x"))
    assert (symbol.symbology, symbol.size, symbol.level, symbol.mask, symbol.side) == \
        ("rmqr", size, level, 0, 0)
    assert (symbol.width, symbol.height) == (width, height)
    assert repr(symbol) == f"<glyphor.Symbol version {size}, level {level}, mask 0>"
    assert symbol.modules.shape == (height, width)
    theirs = zint_modules(text, level, vers)
    assert np.array_equal(symbol.modules, theirs[:, :width])
    image = np.asarray(symbol.to_pil(module_size=3, quiet_zone=2).convert("L"))
    read = glyphor.read(image)
    assert [(r.text, r.symbology, r.size, r.version, r.level, r.width, r.height, r.side)
            for r in read] == [(text, "rmqr", size, symbol.version, level, width, height, 0)]
    assert r"]Q1" == read[0].symbology_identifier
    assert np.array_equal(read[0].modules, symbol.modules)
    assert pickle.loads(pickle.dumps(symbol)) == symbol
    assert pickle.loads(pickle.dumps(read[0])).size == size


def test_square_symbols_have_no_rmqr_size():
    assert glyphor.make("square").size is None
    assert glyphor.make("1", micro=True).size is None


def test_settings_rmqr_lacks_say_why():
    for options, message in [
            (dict(rmqr=True, level="L"), "levels M and H"),
            (dict(size="R13x59", level="Q"), "levels M and H"),
            (dict(size="R8x43"), "R8x43 is no rMQR size"),
            (dict(size="13x59"), "such as \"R13x59\""),
            (dict(size=1359), "such as \"R13x59\""),
            (dict(size="R13x59", height=13), "give it alone"),
            (dict(height=12), "height is 7, 9, 11, 13, 15 or 17"),
            (dict(width=60), "width is 27, 43, 59, 77, 99 or 139"),
            (dict(height=-7), "height and width"),
            (dict(rmqr=True, version=3), "not by version"),
            (dict(rmqr=True, version="M2"), "excludes micro"),
            (dict(rmqr=True, micro=True), "excludes micro"),
            (dict(rmqr=True, mask=1), "one mask pattern"),
            (dict(rmqr=True, max_version=5), "max_version has no place"),
            (dict(rmqr=True, hanzi=True), "no Hanzi mode")]:
        with pytest.raises(glyphor.Error, match=message) as e:
            glyphor.make("1", **options)
        assert e.value.kind == "usage", options
    for options, text, message in [
            (dict(size="R7x43", level="H"), "ABCDEFGHIJKL",
             "does not fit R7x43 at level H; R11x43 is the smallest"),
            (dict(height=7), "a" * 200, "nor does any rMQR size"),
            (dict(rmqr=True), "", "empty")]:
        with pytest.raises(glyphor.Error, match=message) as e:
            glyphor.make(text, **options)
        assert e.value.kind == "encode", options
