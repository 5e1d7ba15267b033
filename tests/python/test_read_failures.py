"""Symbols found that do not read: read(failures=True) gives them with where and why."""
import pickle

import numpy as np
import pytest

import glyphor

SCALE = 4  # pixels a module
QUIET = 4  # modules of light border


def symbol_pixels(text, damaged):
    """A version 2 symbol at level L; damaged, columns 9 to 15 of rows 9 on turned over,
    more codewords than the level restores, finder, timing and format modules untouched."""
    m = glyphor.make(text, level="L", version=2, auto_extend=False).modules.copy()
    if damaged:
        m[9:, 9:16] ^= 1
    m = np.pad(m, QUIET)
    return np.where(np.kron(m, np.ones((SCALE, SCALE), np.uint8)) == 1, 0, 255).astype(np.uint8)


def expect_at(result, left):
    """The corners lie where the symbol starting at pixel column left is drawn."""
    top, size = QUIET * SCALE, 25 * SCALE
    expected = [(left, top), (left + size, top), (left + size, top + size), (left, top + size)]
    for (x, y), (ex, ey) in zip(result.corners, expected):
        assert abs(x - ex) <= 2 * SCALE and abs(y - ey) <= 2 * SCALE, result.corners


def test_a_damaged_symbol_only_when_asked_for():
    picture = symbol_pixels("damaged beyond repair", True)
    assert glyphor.read(picture) == []
    with pytest.raises(glyphor.Error) as e:
        glyphor.read(picture, errors=True)
    assert (e.value.kind, str(e.value)) == ("decode", "数据纠错失败")
    [r] = glyphor.read(picture, failures=True)
    assert (r.ok, r.stage, r.error, r.text, r.version) == (
        False, "correction", "数据纠错失败", "", 2)
    expect_at(r, QUIET * SCALE)
    assert pickle.loads(pickle.dumps(r)) == r
    assert "not read" in repr(r)
    # Asking for errors still raises when nothing reads.
    with pytest.raises(glyphor.Error):
        glyphor.read(picture, errors=True, failures=True)


def test_no_symbol_is_an_empty_list_either_way():
    blank = np.full((120, 120), 255, np.uint8)
    assert glyphor.read(blank, failures=True) == []
    with pytest.raises(glyphor.Error) as e:
        glyphor.read(blank, errors=True, failures=True)
    assert (e.value.kind, str(e.value)) == ("locate", "Invalid number of Finder Pattern detected")


def test_of_two_symbols_the_damaged_one_comes_beside_the_other():
    good = symbol_pixels("the one that reads", False)
    picture = np.hstack([good, symbol_pixels("the damaged one", True)])
    [alone] = glyphor.read(picture, all=True)
    assert (alone.ok, alone.text, alone.stage, alone.error) == (True, "the one that reads", None, None)
    first, second = glyphor.read(picture, all=True, failures=True)
    assert first.ok and first.text == "the one that reads"
    expect_at(first, QUIET * SCALE)
    assert not second.ok and second.stage == "correction"
    expect_at(second, good.shape[1] + QUIET * SCALE)
