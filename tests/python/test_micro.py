"""Micro QR through the Python module: made as segno makes it, read by zxing-cpp and by the
module itself, the same files as glyphor-cli writes, and settings Micro QR lacks refused."""
import os
import subprocess

import numpy as np
import pytest
import segno
import zxingcpp

import glyphor

# zxing-cpp's binding of Debian 12 spells it so.
MICRO_FORMAT = getattr(zxingcpp.BarcodeFormat, "MicroQRCode", None) or \
    getattr(zxingcpp.BarcodeFormat, "MircoQRCode")

CASES = [("12345", "M1", "L"), ("AB-12", "M2", "L"), ("0123", "M2", "M"), ("micro", "M3", "L"),
         ("QR 7", "M3", "M"), ("Micro QR", "M4", "L"), ("label 42", "M4", "M"),
         ("Q level", "M4", "Q")]


# Texts that fill their data codewords: where pad codewords follow the data, segno's Micro QR
# differs from zint's and qrencode's, which glyphor's matches.
FULL = [("12345", "M1", "L"), ("AC-42", "M2", "L"), ("01234567", "M2", "M"),
        ("31415926535897932384626", "M3", "L"), ("271828182845904523", "M3", "M"),
        ("micro qr", "M3", "L"), ("12345678901234567890123456789012345", "M4", "L"),
        ("123456789012345678901234567890", "M4", "M"), ("012345678901234567890", "M4", "Q")]


@pytest.mark.parametrize("text,version,level", FULL)
def test_modules_are_segnos_in_every_mask(text, version, level):
    for mask in range(4):
        ours = glyphor.make(text, level=level, version=version, mask=mask)
        theirs = segno.make(text, micro=True, version=version,
                            error=None if version == "M1" else level.lower(), mask=mask,
                            boost_error=False)
        assert ours.symbology == "micro-qr"
        assert (ours.version, ours.mask, ours.width, ours.height) == \
            (int(version[1]), mask, ours.side, ours.side)
        assert np.array_equal(np.asarray(ours.modules), np.array(theirs.matrix, np.uint8))


@pytest.mark.parametrize("text,version,level", CASES)
def test_read_back_by_zxing_and_ourselves(text, version, level):
    symbol = glyphor.make(text, level=level, version=version)
    image = np.asarray(symbol.to_pil(module_size=4, quiet_zone=2).convert("L"))
    theirs = zxingcpp.read_barcodes(image)
    assert [(r.text, r.format) for r in theirs] == [(text, MICRO_FORMAT)]
    ours = glyphor.read(image)
    assert [(r.text, r.symbology, r.version, r.level, r.width) for r in ours] == \
        [(text, "micro-qr", int(version[1]), level, symbol.width)]
    assert np.array_equal(np.asarray(ours[0].modules), np.asarray(symbol.modules))


def test_the_same_files_as_the_command_line(tmp_path):
    cli = os.environ.get("GLYPHOR_CLI")
    if not cli:
        pytest.skip("glyphor-cli not built")
    for kind in ("png", "bmp", "svg"):
        path = tmp_path / ("m." + kind)
        subprocess.run([cli, "encode", "--micro", "-l", "L", "-m", "2", "-s", "3", "-o",
                        str(path), "PART-0042"], check=True, capture_output=True)
        symbol = glyphor.make("PART-0042", level="L", micro=True)
        ours = getattr(symbol, kind)(module_size=3, quiet_zone=2)
        assert path.read_bytes() == (ours.encode() if isinstance(ours, str) else ours)


def test_settings_micro_qr_lacks_say_why():
    for options, message in [
            (dict(version="M5"), "M1\" to \"M4"),
            (dict(micro=True, version=5), "1 to 4"),
            (dict(micro=True, mask=4), "0 to 3"),
            (dict(micro=True, level="H"), "levels L, M and Q"),
            (dict(micro=True, eci=26), "no ECI"),
            (dict(version="M1", level="M", auto_extend=False), "M1 has no level M")]:
        with pytest.raises(glyphor.Error, match=message):
            glyphor.make("1", **options)
    assert glyphor.make("1", version="M1", level="M").version == 2  # grows to one with level M
