#!/usr/bin/env python3
"""Whole-process render of the corpus songs to 48 kHz 16-bit WAV files at
linear interpolation: xmrender against the xmp and openmpt123 command-line
players. Each player renders every song once per run, the players taking
turns run by run; prints the medians of wall, user, system and CPU (user +
system) time, the peak resident memory, and each player's speed as a ratio
to xmp's, by wall and by CPU time. Never fails on speed.

    bench/player/whole_process.py [--runs N] [--xmrender build/host/xmrender]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import wave

SONGS = ["milky.xm", "slumberjack.xm"]
CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "xm-corpus")


def commands(xmrender, module, out):
    """Each player's command line for one song, and the WAV it writes."""
    return {
        "xmrender": ([xmrender, "--interp", "linear", module, out + ".ours.wav"], out + ".ours.wav"),
        "xmp": (["xmp", "--norc", "--nocmd", "-q", "-f", "48000", "-i", "linear", "-d", "wav",
                 "-o", out + ".xmp.wav", module], out + ".xmp.wav"),
        # openmpt123 writes MODULE.wav beside its input.
        "openmpt123": (["openmpt123", "--render", "--force", "--quiet", "--no-float", "--dither", "0",
                        "--samplerate", "48000", "--filter", "2", "--output-type", "wav", module],
                       module + ".wav"),
    }


def run(argv, scratch):
    """Wall seconds, user seconds, system seconds, peak resident MB of one
    process, as GNU time sees it (this script's own memory would count in a
    child it forks itself)."""
    report = os.path.join(scratch, "time.txt")
    with open(os.devnull, "wb") as null:
        status = subprocess.call(["/usr/bin/time", "-f", "%e %U %S %M", "-o", report] + argv,
                                 stdout=null, stderr=null, stdin=subprocess.DEVNULL)
    if status != 0:
        sys.exit("%s failed with status %d" % (argv[0], status))
    with open(report) as f:
        wall, user, system, peak_kb = f.read().split()[-4:]
    return float(wall), float(user), float(system), float(peak_kb) / 1024.0


def seconds_of(path):
    with wave.open(path) as w:
        return w.getnframes() / w.getframerate()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--xmrender", default="build/host/xmrender")
    args = parser.parse_args()
    players = ["xmrender", "xmp", "openmpt123"]
    missing = [p for p in players[1:] + ["/usr/bin/time"] if not shutil.which(p)]
    if missing or not os.path.exists(args.xmrender):
        sys.exit("not found: %s" % ", ".join(missing + ([args.xmrender] if not os.path.exists(args.xmrender) else [])))
    with tempfile.TemporaryDirectory() as scratch:
        modules = []
        for song in SONGS:
            copy = os.path.join(scratch, song)
            shutil.copyfile(os.path.join(CORPUS, song), copy)
            modules.append(copy)
        # per player: one (wall, user, sys, peak MB) sum over the songs per run
        figures = {p: [] for p in players}
        audio = {p: 0.0 for p in players}
        for r in range(args.runs):
            order = players[r % len(players):] + players[:r % len(players)]
            for player in order:
                total = [0.0, 0.0, 0.0, 0.0]
                for module in modules:
                    argv, wav = commands(args.xmrender, module, module)[player]
                    wall, user, system, peak = run(argv, scratch)
                    total = [total[0] + wall, total[1] + user, total[2] + system, max(total[3], peak)]
                    if r == 0:
                        audio[player] += seconds_of(wav)
                    os.remove(wav)
                figures[player].append(total)
    median = {p: [statistics.median(f[i] for f in figures[p]) for i in range(4)] for p in players}
    cpu = {p: statistics.median(f[1] + f[2] for f in figures[p]) for p in players}
    print("%d runs, songs %s; medians per run of all songs" % (args.runs, " + ".join(SONGS)))
    print("%-11s %8s %8s %8s %8s %8s %9s %15s %14s" % ("player", "audio s", "wall s", "user s", "sys s", "cpu s",
                                                      "peak MB", "speed/xmp wall", "speed/xmp cpu"))
    for p in players:
        wall, user, system, peak = median[p]
        wall_ratio = (audio[p] / wall) / (audio["xmp"] / median["xmp"][0])
        cpu_ratio = (audio[p] / cpu[p]) / (audio["xmp"] / cpu["xmp"])
        print("%-11s %8.1f %8.3f %8.3f %8.3f %8.3f %9.1f %15.2f %14.2f" % (p, audio[p], wall, user, system, cpu[p],
                                                                          peak, wall_ratio, cpu_ratio))

if __name__ == "__main__":
    main()
