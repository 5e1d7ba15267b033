"""The module on the standard library alone: what any installed Python gets, NumPy or not.

Written with unittest so that it runs in a fresh virtual environment without pytest.
"""
import inspect
import io
import os
import pathlib
import pickle
import tempfile
import unittest

import glyphor

try:
    import numpy
except ImportError:
    numpy = None


class Basics(unittest.TestCase):
    def test_installed_with_stubs_and_py_typed(self):
        folder = pathlib.Path(glyphor.__file__).parent
        self.assertTrue((folder / "py.typed").is_file())
        stubs = (folder / "__init__.pyi").read_text()
        for name in ["def make(", "def make_set(", "def read(", "class Result", "class Symbol",
                     "def svg(", "def png(", "def data_uri(", "structured_append"]:
            self.assertIn(name, stubs)

    def test_signatures_and_docstrings(self):
        self.assertEqual(str(inspect.signature(glyphor.read)),
                         "(image, *, fast=False, all=False, charset='auto', errors=False, "
                         "failures=False)")
        self.assertIn("eci=None", str(inspect.signature(glyphor.make)))
        self.assertIn("kind=None", str(inspect.signature(glyphor.Symbol.save)))
        for owner in [glyphor, glyphor.Symbol, glyphor.Result]:
            for name, member in vars(owner).items():
                if name.startswith("_") or name in ("annotations",):
                    continue
                with self.subTest(owner=owner.__name__, name=name):
                    self.assertTrue(inspect.getdoc(member), "no docstring")

    def test_round_trip_through_bytes_files_and_pickle(self):
        s = glyphor.make("basics", level="h")
        self.assertEqual(s.level, "H")
        self.assertEqual(pickle.loads(pickle.dumps(s)), s)
        png = s.png()
        for source in [png, bytearray(png), io.BytesIO(png)]:
            [r] = glyphor.read(source)
            self.assertEqual((r.text, r.data, r.level, r.symbology_identifier, r.charset),
                             ("basics", b"basics", "H", "]Q1", "utf-8"))
        self.assertEqual(pickle.loads(pickle.dumps(r)), r)
        self.assertEqual(pickle.loads(pickle.dumps(r)).text, "basics")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "b.bmp")
            s.save(os.fsencode(path), module_size=2)
            self.assertEqual(glyphor.read(os.fsencode(path))[0].text, "basics")
            self.assertEqual(glyphor.read(pathlib.Path(path))[0].text, "basics")
            with open(path, "rb") as f:
                self.assertEqual(glyphor.read(f)[0].text, "basics")
        if numpy is None:
            self.assertIsInstance(s.modules, list)
            self.assertEqual(len(s.modules), s.side)
        else:
            self.assertEqual(s.modules.shape, (s.side, s.side))

    def test_no_symbol_is_an_empty_list_unless_errors_are_asked_for(self):
        blank = glyphor.make("x").png(quiet_zone=40)  # light all round: no finder near
        white = "P5\n64 64\n255\n".encode() + b"\xff" * 64 * 64
        self.assertEqual(glyphor.read(white), [])
        with self.assertRaises(glyphor.Error) as raised:
            glyphor.read(white, errors=True)
        self.assertEqual(raised.exception.kind, "locate")
        with self.assertRaises(glyphor.Error) as raised:
            glyphor.read(blank[:100])
        self.assertEqual(raised.exception.kind, "picture")
        self.assertIn("truncated", str(raised.exception))

    def test_every_making_option_reads_back(self):
        cases = [
            ({"eci": 26}, "二维码", lambda r: (r.eci, r.charset_from_symbol) == (26, True)),
            ({"kanji": True}, "日本語の漢字", lambda r: r.charset == "shift_jis"),
            ({"hanzi": True}, "汉字", lambda r: r.charset in ("gb18030", "cp936")),
            ({"gs1": True}, "0104012345123456", lambda r: r.symbology_identifier == "]Q3"),
            ({"level": "l", "version": 5, "mask": 3}, "fixed",
             lambda r: (r.level, r.version, r.mask) == ("L", 5, 3)),
        ]
        for options, text, check in cases:
            with self.subTest(options=options):
                [r] = glyphor.read(glyphor.make(text, **options).png())
                self.assertEqual(r.text, text)
                self.assertTrue(check(r), (r.eci, r.charset, r.symbology_identifier))

    def test_structured_sets(self):
        parts = glyphor.make_set("a message split over three symbols", 3)
        read = [glyphor.read(p.png())[0] for p in parts]
        self.assertEqual([r.structured_append.index for r in read], [0, 1, 2])
        self.assertEqual({r.structured_append.count for r in read}, {3})
        self.assertEqual("".join(r.text for r in read), "a message split over three symbols")
        self.assertIsNone(glyphor.read(glyphor.make("lone").png())[0].structured_append)

    def test_outputs_as_text_bytes_and_uris(self):
        s = glyphor.make("outputs")
        self.assertTrue(s.svg().startswith("<?xml"))
        self.assertTrue(s.png().startswith(b"\x89PNG"))
        self.assertTrue(s.bmp().startswith(b"BM"))
        self.assertTrue(s.data_uri().startswith("data:image/png;base64,"))
        out = io.BytesIO()
        s.save(out, kind="svg")
        self.assertEqual(out.getvalue().decode(), s.svg())


if __name__ == "__main__":
    unittest.main()
