"""glyphor.scan over clips made here with the ffmpeg program."""
import shutil
import subprocess

import numpy as np
import pytest

import glyphor

FFMPEG = shutil.which("ffmpeg")
pytestmark = pytest.mark.skipif(FFMPEG is None, reason="the ffmpeg program is needed")

WIDTH, HEIGHT, FPS = 640, 360, 10


def symbol_picture(text, module=5):
    """Our symbol with its quiet zone, module pixels per module, 0 dark and 255 light."""
    m = glyphor.make(text).modules
    m = np.pad(m, 4)
    return np.kron(1 - m, np.ones((module, module), dtype=np.uint8)) * 255


def make_clip(path, shown, seconds=2.0):
    """shown: (text, from, to, x) per symbol; the frames are grey on a textured ground."""
    rng = np.random.default_rng(7)
    ground = (140 + rng.integers(-25, 25, (HEIGHT, WIDTH))).astype(np.uint8)
    pictures = {text: symbol_picture(text) for text, *_ in shown}
    frames = []
    for k in range(int(seconds * FPS)):
        frame = ground.copy()
        t = k / FPS
        for text, start, end, x in shown:
            if start <= t + 1e-9 < end:
                p = pictures[text]
                y = (HEIGHT - p.shape[0]) // 2
                frame[y:y + p.shape[0], x:x + p.shape[1]] = p
        frames.append(frame.tobytes())
    subprocess.run(
        [FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "gray",
         "-s", f"{WIDTH}x{HEIGHT}", "-r", str(FPS), "-i", "pipe:0", "-c:v", "libx264",
         "-preset", "ultrafast", "-pix_fmt", "yuv420p", str(path)],
        input=b"".join(frames), check=True)
    return path


@pytest.fixture(scope="module")
def two_symbols(tmp_path_factory):
    path = tmp_path_factory.mktemp("clips") / "two.mp4"
    return make_clip(path, [("first one", 0, 0.8, 60), ("then another", 1.0, 9, 300)])


def test_scan_yields_each_symbol_once_in_order_with_its_frame(two_symbols):
    readings = list(glyphor.scan(two_symbols, all_frames=True))
    assert [r.text for r in readings] == ["first one", "then another"]
    assert [r.frame for r in readings] == [0, 10]
    assert readings[1].time == pytest.approx(1.0)
    assert readings[0].data == b"first one"
    assert readings[0].version >= 1 and readings[0].level == "M"
    assert len(readings[0].corners) == 4 and readings[0].corners[0][0] > 60
    assert readings[0].result.text == "first one"
    # Without all_frames a busy reader skips frames, but the last frame is always read.
    assert "then another" in [r.text for r in glyphor.scan(str(two_symbols))]


def test_scan_stops_on_request(two_symbols):
    with glyphor.scan(two_symbols, all_frames=True) as scan:
        first = next(scan)
        scan.stop()
        assert first.text == "first one"
        assert list(scan) == []


def test_scan_of_a_file_without_symbols_yields_nothing(tmp_path):
    assert list(glyphor.scan(make_clip(tmp_path / "empty.mp4", [], seconds=1))) == []


@pytest.mark.parametrize("source, kind, words", [
    ("/dev/video99", "no source", "no camera at /dev/video99"),
    ("missing.mp4", "no source", "No such file"),
])
def test_scan_errors_name_the_source(source, kind, words):
    with pytest.raises(glyphor.Error, match=words) as raised:
        list(glyphor.scan(source))
    assert raised.value.kind == kind


def test_scan_of_a_cut_file_raises_after_its_readable_frames(tmp_path, two_symbols):
    cut = tmp_path / "cut.mkv"
    subprocess.run([FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-i", str(two_symbols),
                    "-c", "copy", str(tmp_path / "whole.mkv")], check=True)
    whole = (tmp_path / "whole.mkv").read_bytes()
    cut.write_bytes(whole[:len(whole) * 3 // 4])
    seen = []
    with pytest.raises(glyphor.Error) as raised:
        for r in glyphor.scan(cut, all_frames=True):
            seen.append(r.text)
    assert raised.value.kind == "damaged"
    assert seen[:1] == ["first one"]
