#!/usr/bin/env python3
"""What drawing soldiers costs in the window: 20 soldiers standing in view, idling, drawn by the
game under Xvfb (software OpenGL here), once as the primitive soldier the game had before its
model (bench/scenes/primitive_soldier.json) and once as the skinned model. Each scene runs for
a short and a long stretch of frames; the difference, over the frames between, is the time per
frame without the start-up. Prints milliseconds per frame for both and the difference.

    python3 bench/soldiers_on_screen.py [build/app/ridgeline] [--soldiers 20] [--runs 3]
"""
import argparse
import copy
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
parser = argparse.ArgumentParser()
parser.add_argument("game", nargs="?", default=os.path.join(root, "build", "app", "ridgeline"))
parser.add_argument("--soldiers", type=int, default=20)
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--short", type=int, default=60)
parser.add_argument("--long", type=int, default=660)
args = parser.parse_args()

primitive = json.load(open(os.path.join(root, "bench", "scenes", "primitive_soldier.json")))
model = {"name": "ModelSoldier", "components": [
    {"type": "ModelRig", "model": "soldier"},
    {"type": "ClipAnimation", "clips": ["soldier/Idle/loop"], "clip": "soldier/Idle/loop"}]}


def scene(soldier):
    objects = [
        {"name": "Ground", "scale": [80, 1, 80], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "sand"}]},
        {"name": "Eye", "tag": "MainCamera", "position": [0, 1.7, -2], "components": [{"type": "Camera"}]},
    ]
    for i in range(args.soldiers):
        s = copy.deepcopy(soldier)
        s["name"] = f"Soldier{i}"
        s["position"] = [(i % 5 - 2) * 2.0, 0, 8 + (i // 5) * 3.0]
        s["rotation"] = [0, 180, 0]
        objects.append(s)
    return {"name": "Soldiers", "objects": objects}


def seconds(path, frames):
    with tempfile.TemporaryDirectory() as work:
        start = time.perf_counter()
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", args.game, "--scene-file", path, "--frames", str(frames),
                        "--prefs", os.path.join(work, "prefs.json"), "--screenshot", os.path.join(work, "last.png")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.perf_counter() - start


with tempfile.TemporaryDirectory() as work:
    results = {}
    for name, soldier in (("primitive", primitive), ("model", model)):
        path = os.path.join(work, f"{name}.json")
        json.dump(scene(soldier), open(path, "w"))
        per = []
        for _ in range(args.runs):
            per.append((seconds(path, args.long) - seconds(path, args.short)) / (args.long - args.short) * 1000)
        results[name] = statistics.median(per)
        print(f"{name}: {results[name]:.2f} ms per frame ({args.soldiers} soldiers, median of {args.runs})")
    print(f"difference: {results['model'] - results['primitive']:+.2f} ms per frame")
