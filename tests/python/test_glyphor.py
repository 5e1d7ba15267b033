"""The Python module against real files, the command line and qrencode's pictures."""
import os
import pathlib
import shutil
import subprocess
import warnings

import numpy as np
import pytest
from PIL import Image

import glyphor


def finder(m, row, col):
    """The 7 x 7 finder pattern at (row, col): dark ring, light ring, dark 3 x 3 core."""
    block = m[row:row + 7, col:col + 7]
    expected = np.ones((7, 7), dtype=np.uint8)
    expected[1:6, 1:6] = 0
    expected[2:5, 2:5] = 1
    return np.array_equal(block, expected)


def test_made_symbol_has_its_settings_and_rows_first_modules():
    s = glyphor.make("HELLO WORLD", level="Q", mask=5)
    assert (s.version, s.level, s.mask, s.side) == (1, "Q", 5, 21)
    m = s.modules
    assert m.shape == (21, 21) and m.dtype == np.uint8
    assert set(np.unique(m)) <= {0, 1}
    assert finder(m, 0, 0) and finder(m, 0, 14) and finder(m, 14, 0)
    assert not finder(m, 14, 14)
    assert m[21 - 8, 8] == 1  # the dark module: column 8, row side - 8
    big = glyphor.make("x", version=7)
    assert big.version == 7 and big.side == 45
    assert glyphor.make("a" * 100, version=2).version == 6  # grown to fit


def test_largest_version_and_raised_level():
    # 100 bytes need version 6 at M; capped at 5 they do not fit.
    with pytest.raises(glyphor.Error) as e:
        glyphor.make("a" * 100, version=2, max_version=5)
    assert e.value.kind == "encode"
    assert glyphor.make("a" * 100, version=2, max_version=6).version == 6
    with pytest.raises(glyphor.Error):
        glyphor.make("a", version=5, max_version=4)
    # Raised as far as the text still fits the version it needs at L.
    raised = glyphor.make("HELLO", level="L", boost_level=True)
    assert (raised.version, raised.level) == (1, "H")
    parts = glyphor.make_set("a" * 100, 2, max_version=4, boost_level=True)
    assert all(p.version <= 4 for p in parts)


def as_pil(path, mode):
    return Image.open(path).convert(mode)


READERS = {
    "path": lambda p: p,
    "pathlib": pathlib.Path,
    "grey array": lambda p: np.asarray(as_pil(p, "L")),
    "rgb array": lambda p: np.asarray(as_pil(p, "RGB")),
    "rgba array": lambda p: np.asarray(as_pil(p, "RGBA")),
    "pil grey": lambda p: as_pil(p, "L"),
    "pil rgb": lambda p: as_pil(p, "RGB"),
    "pil palette": lambda p: as_pil(p, "P"),
    "pil 1-bit": lambda p: as_pil(p, "L").convert("1", dither=Image.Dither.NONE),
}


@pytest.mark.parametrize("how", READERS)
@pytest.mark.parametrize("ext", ["png", "bmp"])
def test_round_trip(tmp_path, how, ext):
    text = "二维码 Glyphor 0123"
    s = glyphor.make(text, level="H")
    path = str(tmp_path / f"s.{ext}")
    s.save(path, module_size=3, fg="#203040")
    results = glyphor.read(READERS[how](path))
    assert len(results) == 1
    r = results[0]
    assert r.text == text
    assert r.data == text.encode()
    assert (r.version, r.level, r.mask) == (s.version, "H", s.mask)
    assert np.array_equal(r.modules, s.modules)
    assert len(r.corners) == 4 and all(len(c) == 2 for c in r.corners)


def test_bytes_and_ansi_are_stored_as_asked(tmp_path):
    path = str(tmp_path / "b.png")
    glyphor.make(b"a\x00b\xff").save(path)
    assert glyphor.read(path)[0].data == b"a\x00b\xff"
    glyphor.make("中文", charset="ansi").save(path)
    assert glyphor.read(path)[0].data == "中文".encode("gbk")


def test_ansi_says_when_characters_become_question_marks(tmp_path):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        glyphor.make("中文", charset="ansi")
    with pytest.warns(UserWarning, match="code page 936"):
        s = glyphor.make("中文 😀", charset="ansi")
    path = str(tmp_path / "q.png")
    s.save(path)
    assert glyphor.read(path)[0].data == "中文 ?".encode("gbk")


@pytest.mark.parametrize("options,cli_options", [
    (dict(level="L", mask=3), ["-l", "L", "--mask", "3"]),
    (dict(level="H", size="R11x43"), ["-l", "H", "--size", "R11x43"])])
def test_files_are_the_command_lines_files(tmp_path, options, cli_options):
    s = glyphor.make("same bytes", **options)
    encode = [os.environ["GLYPHOR_CLI"], "encode", *cli_options, "-s", "5", "--fg", "#204080",
              "--bg", "#FFF0E0"]
    for ext in ["png", "bmp", "svg", "txt"]:
        ours = tmp_path / f"py.{ext}"
        cli = tmp_path / f"cli.{ext}"
        s.save(str(ours), module_size=5, fg=(0x20, 0x40, 0x80), bg=0xFFF0E0)
        subprocess.run([*encode, "-o", str(cli), "same bytes"], check=True, capture_output=True)
        assert ours.read_bytes() == cli.read_bytes(), ext
    terminal = subprocess.run([*encode, "same bytes"], check=True, capture_output=True).stdout
    assert s.terminal().encode() == terminal
    mono = tmp_path / "mono.bmp"
    s.save(str(mono), monochrome=True)
    assert mono.read_bytes()[28] == 1  # bits per pixel
    subprocess.run([os.environ["GLYPHOR_CLI"], "encode", *cli_options, "-t", "mono-bmp", "-o",
                    str(tmp_path / "cli-mono"), "same bytes"], check=True, capture_output=True)
    assert mono.read_bytes() == (tmp_path / "cli-mono").read_bytes()
    wide = tmp_path / "wide.png"
    s.save(str(wide), module_size=1, quiet_zone=10)
    assert Image.open(wide).size == (s.width + 20, s.height + 20)


def test_reads_qrencode_pictures(tmp_path):
    qrencode = os.environ.get("QRENCODE") or shutil.which("qrencode")
    assert qrencode, "qrencode is needed"
    for level in "LMQH":
        path = tmp_path / f"q{level}.png"
        subprocess.run([qrencode, "-l", level, "-s", "4", "-o", str(path), "from qrencode"],
                       check=True)
        r = glyphor.read(str(path))[0]
        assert (r.text, r.level) == ("from qrencode", level)


def test_turned_symbols_keep_what_their_data_say(tmp_path):
    """Read by the second path: the ECI, the Kanji mode and the charset guess as upright."""
    cases = [(["--eci", "7"], "Привет мир", 7), (["--kanji"], "日本語の漢字", -1),
             (["--charset", "ansi"], "中文测试", -1)]
    for options, text, eci in cases:
        path = tmp_path / "upright.png"
        subprocess.run([os.environ["GLYPHOR_CLI"], "encode", "-s", "5", *options, "-o", str(path),
                        text], check=True, capture_output=True)
        upright = glyphor.read(str(path))[0]
        turned = as_pil(path, "L").rotate(30, expand=True, fillcolor=255)
        for r in [glyphor.read(turned)[0], glyphor.read(turned, all=True)[0]]:
            assert (r.text, r.eci) == (text, eci), options
            assert (r.text, r.eci) == (upright.text, upright.eci), options


def error_of(call):
    with pytest.raises(glyphor.Error) as caught:
        call()
    assert str(caught.value)
    return caught.value.kind, str(caught.value)


def test_errors_carry_their_kind_and_message(tmp_path):
    bad = tmp_path / "bad.png"
    bad.write_text("not a picture")
    s = glyphor.make("x")
    cases = [
        (lambda: glyphor.read(str(bad)), "picture", ""),
        (lambda: glyphor.read(str(tmp_path / "missing.png")), "picture", ""),
        (lambda: glyphor.read(np.full((50, 50), 255, np.uint8), errors=True), "locate", ""),
        (lambda: glyphor.read(np.zeros((50, 50), np.float32)), "usage", "uint8"),
        (lambda: glyphor.read(np.zeros((5, 5, 2), np.uint8)), "usage", "channels"),
        (lambda: glyphor.read(np.zeros((0, 5), np.uint8)), "usage", ""),
        (lambda: glyphor.read(b"\x89PNG\r\n\x1a\n"), "picture", "truncated"),
        (lambda: glyphor.make(""), "encode", "empty"),
        (lambda: glyphor.make("\ud800"), "usage", "surrogate"),
        (lambda: glyphor.make("9" * 8000), "encode", "too long"),
        (lambda: glyphor.make("x", level="X"), "usage", "level"),
        (lambda: glyphor.make("x", version=41), "usage", "version"),
        (lambda: glyphor.make("x", mask=8), "usage", "mask"),
        # Out of range either way, the hint is this module's: None, not the C++ API's number.
        (lambda: glyphor.make("x", version=41), "usage", "None"),
        (lambda: glyphor.make("x", version=-1), "usage", "None"),
        (lambda: glyphor.make("x", mask=8), "usage", "None"),
        (lambda: glyphor.make("x", mask=-2), "usage", "None"),
        (lambda: glyphor.read(123), "usage", "path"),
        (lambda: glyphor.read(None), "usage", "path"),
        (lambda: glyphor.make("x", charset="latin1"), "usage", "charset"),
        (lambda: s.save(str(tmp_path / "x.gif")), "usage", ".gif"),
        (lambda: s.save(str(tmp_path / "x.png"), module_size=0), "usage", "module size"),
        (lambda: s.save(str(tmp_path / "x.png"), fg="red"), "usage", "colour"),
        (lambda: s.save(str(tmp_path / "x.png"), monochrome=True), "usage", "monochrome"),
        (lambda: s.save(str(tmp_path / "no" / "x.png")), "write", "cannot write"),
        (lambda: s.save(str(bad) + "\0.png"), "usage", "NUL"),
        (lambda: glyphor.read(str(bad) + "\0"), "usage", "NUL"),
    ]
    for call, kind, words in cases:
        got_kind, message = error_of(call)
        assert (got_kind, words in message) == (kind, True), message


def test_a_failed_save_keeps_the_file(tmp_path):
    path = tmp_path / "kept.png"
    path.write_bytes(b"old")
    with pytest.raises(glyphor.Error):
        glyphor.make("x").save(str(path), module_size=101)
    assert path.read_bytes() == b"old"


def test_saving_over_a_file_keeps_its_names_and_attributes(tmp_path):
    # As every front writes it: the file keeps its mode and extended attributes, and a file
    # with a second name is written into, so both names show the new symbol.
    path = tmp_path / "kept.png"
    path.write_bytes(b"old")
    os.chmod(path, 0o640)
    os.link(path, tmp_path / "second name.png")
    try:
        os.setxattr(path, "user.glyphor.note", b"kept")
        attributes = True
    except OSError:
        attributes = False
    glyphor.make("saved over").save(str(path))
    assert glyphor.read(str(tmp_path / "second name.png"))[0].text == "saved over"
    assert os.stat(path).st_mode & 0o777 == 0o640
    assert os.stat(path).st_nlink == 2
    if attributes:
        assert os.getxattr(path, "user.glyphor.note") == b"kept"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["kept.png", "second name.png"]
