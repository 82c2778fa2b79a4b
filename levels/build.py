"""Writes content/scenes/Level1.N.json from levels/level1_N.py (each has build() -> kit.Level).
    python3 levels/build.py            every level
    python3 levels/build.py 3 7        Level1.3 and Level1.7
"""
import importlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def main(args):
    here = os.path.dirname(os.path.abspath(__file__))
    numbers = [int(a) for a in args] or sorted(int(f[len("level1_"):-3]) for f in os.listdir(here)
                                              if f.startswith("level1_") and f.endswith(".py"))
    for n in numbers:
        level = importlib.import_module(f"level1_{n}").build()
        print(level.write())


if __name__ == "__main__":
    main(sys.argv[1:])
