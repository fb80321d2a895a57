#!/usr/bin/env python3
"""Screen grabs of a running show against the capture tool's frames of the same steps.

usage: match_grabs.py TRACE GRABS WORK CAPTURE SIZE [MIN_DB [WRONG_MS]]

TRACE is the program's OSTREL_TRACE_CLOCK=1 output; GRABS has a line "N BEFORE AFTER" per grab
(WORK/grab-N.xwd, taken between two monotonic stamps in microseconds). A grab may show the last
frame presented before it began, or one presented while it ran. Run in the folder that holds
data/. The window's GL (GLX on Xvfb) and the capture tool's (EGL, no window) round a few edge
pixels differently, so a grab is the candidate whose frame comes closest, and it must come within
MIN_DB (default 20): another step of a moving scene is about 10 dB away, the same step over 20.
With WRONG_MS, each grab is also scored against the step WRONG_MS from its best, which must stay
below MIN_DB: a bound any frame of the scene passes would prove nothing.
"""
import math
import os
import re
import subprocess
import sys


def frames_of(trace):
    frames = []
    for line in open(trace, errors='replace'):
        m = re.match(r'frame drawn=(-?\d+) run=(\d+) seen=(-?\d+) shown=(-?\d+) at=(\d+)\r?$', line)
        if m:
            frames.append(tuple(int(v) for v in m.groups()))
    return frames


def candidates(frames, before, after):
    shown = [f[0] for f in frames if f[4] < before]
    during = [f[0] for f in frames if before <= f[4] <= after]
    later = [f[0] for f in frames if f[4] > after][:1]
    return (shown[-1:] + during + later) if shown else []


def rgb(path):
    return subprocess.run(['ffmpeg', '-nostdin', '-loglevel', 'error', '-i', path, '-f', 'rawvideo',
                           '-pix_fmt', 'rgb24', '-'], check=True, capture_output=True).stdout


def psnr(a, b):
    if len(a) != len(b):
        return 0.0
    # Every third byte (the red channel) is plenty to tell a step from its neighbours.
    mse = sum((x - y) ** 2 for x, y in zip(a[::3], b[::3])) / len(a[::3])
    return math.inf if mse == 0 else 10 * math.log10(255 ** 2 / mse)


def main():
    trace, grabs, work, capture, size = sys.argv[1:6]
    min_db = float(sys.argv[6]) if len(sys.argv) > 6 else 20.0
    wrong_ms = int(sys.argv[7]) if len(sys.argv) > 7 else None
    frames = frames_of(trace)
    wanted = []
    for line in open(grabs):
        n, before, after = (int(v) for v in line.split())
        steps = candidates(frames, before, after)
        if steps:
            wanted.append((n, steps))
    if not wanted:
        print('FAIL: no grab while frames were drawn')
        return 1
    times = {t for _, steps in wanted for t in steps}
    if wrong_ms is not None:
        times |= {t + wrong_ms for _, steps in wanted for t in steps}
    times = sorted(times)
    out = os.path.join(work, 'captured')
    done = subprocess.run([capture, '--size', size, '--times', ','.join(map(str, times)), '--out', out],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        print(f'FAIL: ostrel-capture failed: {done.stderr.strip()}')
        return 1
    matched = 0
    for n, steps in wanted:
        grab = rgb(os.path.join(work, f'grab-{n}.xwd'))
        scored = [(psnr(grab, rgb(os.path.join(out, f'frame-{t}.png'))), t) for t in steps]
        db, best = max(scored)
        print(f'grab {n}: closest to the capture tool\'s step at {best} ms ({db:.1f} dB; '
              f'candidates {" ".join(map(str, steps))})')
        wrong_db = -math.inf
        if wrong_ms is not None:
            wrong_db = psnr(grab, rgb(os.path.join(out, f'frame-{best + wrong_ms}.png')))
            print(f'grab {n}: the step at {best + wrong_ms} ms instead: {wrong_db:.1f} dB')
        matched += db >= min_db > wrong_db
    print(f'{matched} of {len(wanted)} grabs are a step\'s frame')
    return 0 if matched == len(wanted) else 1


if __name__ == '__main__':
    sys.exit(main())
