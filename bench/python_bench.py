#!/usr/bin/python3
"""The Python module against its C++ calls and against the Python peers, in one run.

    cmake --build build --target glyphor_python api_calls
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py build/api_calls

Reading: glyphor.read against zxingcpp.read_barcodes (QR Code only) and pyzbar.decode on the
same grey NumPy arrays: single pictures, then a folder of 200 one after another and on 8
threads. Making: glyphor.make against qrcode (QRCode.make, fit), qrcodegen (QrCode.encode_text)
and segno (make) on the same inputs, to the module matrix. Then the same 200 pictures as PNG
files given to glyphor-cli decode (GLYPHOR_CLI, default build/glyphor-cli), ZXingReader and
zbarimg, each in one call. The C++ times
are api_calls's readSymbols and makeSymbol on the same bytes. Each case first checks that
every peer gets the text (or makes the same version) before timing it.
"""
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
from PIL import Image

import glyphor
import pyzbar.pyzbar as pyzbar
import qrcode
import qrcodegen
import segno
import zxingcpp


def seconds_per_call(call):
    """Best of 7 rounds, each long enough (about 0.1 s) to swamp the clock: on a shared
    machine the fastest round is the one least disturbed."""
    n = 1
    while True:
        start = time.perf_counter()
        for _ in range(n):
            call()
        if time.perf_counter() - start > 0.1:
            break
        n *= 2
    rounds = []
    for _ in range(7):
        start = time.perf_counter()
        for _ in range(n):
            call()
        rounds.append((time.perf_counter() - start) / n)
    return min(rounds)


def payload(length):
    words = "glyphor makes and reads qr code symbols in every version and level "
    return (words * (length // len(words) + 1))[:length]


def version_of(length, level):
    try:
        return glyphor.make(payload(length), level=level).version
    except glyphor.Error:
        return 41


def text_for_version(version, level="M"):
    """A text that fills about two thirds of the version at the level."""
    low, high = 1, 8000  # the longest text that still fits the version lies in [low, high)
    while high - low > 1:
        mid = (low + high) // 2
        if version_of(mid, level) <= version:
            low = mid
        else:
            high = mid
    return payload(max(1, low * 2 // 3))


def grey_picture(version, module_size, canvas=None, at=(0, 0)):
    """Our symbol of the version, level M, two thirds full, as grey pixels."""
    with tempfile.TemporaryDirectory() as d:
        path = Path(d) / "s.png"
        symbol = glyphor.make(text_for_version(version), version=version)
        assert symbol.version == version
        symbol.save(str(path), module_size=module_size)
        symbol = np.asarray(Image.open(path).convert("L"))
    if canvas is None:
        return np.ascontiguousarray(symbol)
    picture = np.full(canvas, 255, np.uint8)
    picture[at[0]:at[0] + symbol.shape[0], at[1]:at[1] + symbol.shape[1]] = symbol
    return picture


LEVELS = {"L": qrcode.constants.ERROR_CORRECT_L, "M": qrcode.constants.ERROR_CORRECT_M,
          "Q": qrcode.constants.ERROR_CORRECT_Q, "H": qrcode.constants.ERROR_CORRECT_H}
GEN_LEVELS = {"L": qrcodegen.QrCode.Ecc.LOW, "M": qrcodegen.QrCode.Ecc.MEDIUM,
              "Q": qrcodegen.QrCode.Ecc.QUARTILE, "H": qrcodegen.QrCode.Ecc.HIGH}


def make_qrcode(text, level):
    qr = qrcode.QRCode(error_correction=LEVELS[level], border=0)
    qr.add_data(text)
    qr.make(fit=True)
    return qr.version, qr.modules


def make_qrcodegen(text, level):
    qr = qrcodegen.QrCode.encode_text(text, GEN_LEVELS[level])
    return qr.get_version(), qr


def make_glyphor(text, level):
    s = glyphor.make(text, level=level)
    return s.version, s.modules


def read_glyphor(pixels):
    results = glyphor.read(pixels)
    return results[0].text if results else None


def read_zxing(pixels):
    results = zxingcpp.read_barcodes(pixels, formats=zxingcpp.BarcodeFormat.QRCode)
    return results[0].text if results else None


def read_zbar(pixels):
    results = pyzbar.decode(pixels, symbols=[pyzbar.ZBarSymbol.QRCODE])
    return results[0].data.decode() if results else None


def make_segno(text, level):
    qr = segno.make(text, error=level.lower(), micro=False, boost_error=False)
    return qr.version, qr.matrix


def folder_of_pictures(count):
    """count different pictures, versions 1 to 10 at 3 to 5 px/module, some off-centre on a
    larger canvas, as a folder of scans would hold."""
    pictures = []
    for k in range(count):
        version = 1 + k % 10
        pixels = grey_picture(version, 3 + k % 3)
        if k % 4 == 3:
            canvas = np.full((pixels.shape[0] + 200, pixels.shape[1] + 300), 255, np.uint8)
            canvas[120:120 + pixels.shape[0], 40:40 + pixels.shape[1]] = pixels
            pixels = canvas
        pictures.append(pixels)
    return pictures


def timed(call, rounds=3):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def batch_rows(pictures):
    """The folder read one picture after another, and on 8 threads (each call lets the
    others run while it reads), by each reader; then decode of the same files saved as PNG,
    in one call of each command line program."""
    from concurrent.futures import ThreadPoolExecutor
    readers = [("glyphor", read_glyphor), ("zxing-cpp", read_zxing), ("pyzbar", read_zbar)]
    missed = {name: sum(read(p) is None for p in pictures) for name, read in readers}
    serial = {name: timed(lambda: [read(p) for p in pictures]) for name, read in readers}
    pool = ThreadPoolExecutor(8)
    threaded = {name: timed(lambda: list(pool.map(read, pictures))) for name, read in readers}
    pool.shutdown()
    work = tempfile.TemporaryDirectory()
    files = []
    for k, pixels in enumerate(pictures):
        path = str(Path(work.name, "p%03d.png" % k))
        Image.fromarray(pixels).save(path)
        files.append(path)
    cli = os.environ.get("GLYPHOR_CLI", "build/glyphor-cli")
    commands = [("glyphor-cli decode", [cli, "decode"] + files),
                ("ZXingReader", ["ZXingReader", "-1", "-format", "QRCode"] + files),
                ("zbarimg", ["zbarimg", "-q", "--raw"] + files)]
    command_times = {}
    for name, argv in commands:
        command_times[name] = timed(lambda: subprocess.run(argv, stdout=subprocess.DEVNULL,
                                                           stderr=subprocess.DEVNULL), 2)
    return missed, serial, threaded, command_times


def print_batch(pictures):
    missed, serial, threaded, commands = batch_rows(pictures)
    n = len(pictures)
    print()
    print(f"| Folder of {n} pictures | glyphor | zxing-cpp | pyzbar | glyphor / zxing-cpp "
          "| glyphor / pyzbar |")
    print("|---|---|---|---|---|---|")
    for label, t in (("one after another", serial), ("8 threads", threaded)):
        print(f"| {label} | {t['glyphor'] * 1e3:.0f} ms | {t['zxing-cpp'] * 1e3:.0f} ms "
              f"| {t['pyzbar'] * 1e3:.0f} ms | {t['glyphor'] / t['zxing-cpp']:.2f} "
              f"| {t['glyphor'] / t['pyzbar']:.2f} |")
    print(f"| not read | {missed['glyphor']} | {missed['zxing-cpp']} | {missed['pyzbar']} | | |")
    print()
    print(f"| {n} files in one call | glyphor-cli decode | ZXingReader | zbarimg "
          "| glyphor / ZXingReader | glyphor / zbarimg |")
    print("|---|---|---|---|---|---|")
    g, z, b = commands["glyphor-cli decode"], commands["ZXingReader"], commands["zbarimg"]
    print(f"| wall time | {g * 1e3:.0f} ms | {z * 1e3:.0f} ms | {b * 1e3:.0f} ms "
          f"| {g / z:.2f} | {g / b:.2f} |")


def main():
    api_calls = sys.argv[1] if len(sys.argv) > 1 else "build/api_calls"
    make_cases = [
        ("20-byte URL, level M", "https://glyphor.org/", "M"),
        ("200-byte text, level Q", payload(200), "Q"),
        ("2953 bytes, level L", payload(2953), "L"),
        ("1000 digits, level M", ("0123456789" * 100), "M"),
    ]
    read_cases = [
        ("version 2, 4 px/module", grey_picture(2, 4)),
        ("version 10, 4 px/module", grey_picture(10, 4)),
        ("version 40, 3 px/module", grey_picture(40, 3)),
        ("version 5 off-centre", grey_picture(5, 4, canvas=(1024, 1280), at=(600, 300))),
    ]

    work = tempfile.TemporaryDirectory()
    cases = {}
    for i, (name, text, level) in enumerate(make_cases):
        Path(work.name, f"m{i}").write_bytes(text.encode())
        cases[f"m{i}"] = f"make m{i} {level} m{i}"
    for i, (name, pixels) in enumerate(read_cases):
        Path(work.name, f"r{i}").write_bytes(pixels.tobytes())
        cases[f"r{i}"] = f"read r{i} {pixels.shape[1]} {pixels.shape[0]} r{i}"

    def cpp(key):
        Path(work.name, "cases.txt").write_text(cases[key] + "\n")
        out = subprocess.run([api_calls, work.name], check=True, capture_output=True,
                             text=True).stdout
        return float(out.split()[1])

    def in_turns(key, *calls):
        """The C++ call and each Python call, each its best of three turns taken in
        alternation, so that all meet the same load."""
        best = [float("inf")] * (len(calls) + 1)
        for _ in range(3):
            best[0] = min(best[0], cpp(key))
            for i, call in enumerate(calls):
                best[i + 1] = min(best[i + 1], seconds_per_call(call))
        return best

    def us(seconds):
        return f"{seconds * 1e6:.3g} us" if seconds < 1e-3 else f"{seconds * 1e3:.3g} ms"

    print("| Input | Version | C++ makeSymbol | glyphor.make | module / C++ | qrcode | qrcodegen "
          "| segno | glyphor / qrcode | glyphor / qrcodegen | glyphor / segno |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for i, (name, text, level) in enumerate(make_cases):
        version, _ = make_glyphor(text, level)
        versions = {make_qrcode(text, level)[0], make_qrcodegen(text, level)[0],
                    make_segno(text, level)[0]}
        note = "" if versions == {version} else f" (peers: {sorted(versions)})"
        c, ours, peer1, peer2, peer3 = in_turns(f"m{i}", lambda: make_glyphor(text, level),
                                                lambda: make_qrcode(text, level),
                                                lambda: make_qrcodegen(text, level),
                                                lambda: make_segno(text, level))
        print(f"| {name} | {version}{note} | {us(c)} | {us(ours)} | {ours / c:.2f} | {us(peer1)} "
              f"| {us(peer2)} | {us(peer3)} | {ours / peer1:.3f} | {ours / peer2:.3f} "
              f"| {ours / peer3:.3f} |")
    print()
    print("| Picture | C++ readSymbols | glyphor.read | module / C++ | zxing-cpp | pyzbar "
          "| glyphor / zxing-cpp | glyphor / pyzbar |")
    print("|---|---|---|---|---|---|---|---|")
    for i, (name, pixels) in enumerate(read_cases):
        expected = read_glyphor(pixels)
        for reader in (read_zxing, read_zbar):
            if reader(pixels) != expected:
                print(f"{name}: {reader.__name__} does not read the text", file=sys.stderr)
        c, ours, peer1, peer2 = in_turns(f"r{i}", lambda: read_glyphor(pixels),
                                         lambda: read_zxing(pixels), lambda: read_zbar(pixels))
        print(f"| {name} ({pixels.shape[1]} x {pixels.shape[0]}) | {us(c)} | {us(ours)} "
              f"| {ours / c:.2f} | {us(peer1)} | {us(peer2)} | {ours / peer1:.2f} "
              f"| {ours / peer2:.2f} |")
    print_batch(folder_of_pictures(200))


if __name__ == "__main__":
    main()
