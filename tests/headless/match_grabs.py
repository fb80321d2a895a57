#!/usr/bin/env python3
"""Screen grabs of a running show against the capture tool's frames of the same steps.

usage: match_grabs.py TRACE GRABS WORK CAPTURE SIZE LEFT TOP [MIN_DB]

TRACE is the program's OSTREL_TRACE_CLOCK=1 output; GRABS has a line "N BEFORE AFTER" per grab
(WORK/grab-N.xwd, taken between two monotonic stamps in microseconds). A grab may show the last
frame presented before it began, or one presented while it ran. The window of SIZE sits at LEFT,
TOP on the screen (a window with no window manager stays where it was put, a pixel in); the part
of it on the screen is compared. Without MIN_DB a grab must be byte for byte a candidate step's
frame: the window's GL and the capture tool's are the same software renderer. With MIN_DB (for a
build whose renderer rounds differently) the closest candidate must come within it. Run in the
folder that holds data/.
"""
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
    # Frames whose presentation returned after the grab began may have landed during it.
    during = [f[0] for f in frames if before <= f[4] <= after]
    later = [f[0] for f in frames if f[4] > after][:1]
    return (shown[-1:] + during + later) if shown else []


def psnr(grab, frame, width, height, left, top):
    """The average PSNR over RGB by ffmpeg's filter ('inf' when byte-equal); None if unreadable."""
    crop_grab = f'crop={width - left}:{height - top}:{left}:{top}'
    crop_frame = f'crop={width - left}:{height - top}:0:0'
    done = subprocess.run(['ffmpeg', '-nostdin', '-i', grab, '-i', frame, '-lavfi',
                           f'[0:v]format=rgb24,{crop_grab}[a];[1:v]format=rgb24,{crop_frame}[b];'
                           '[a][b]psnr', '-f', 'null', '-'], capture_output=True, text=True)
    m = re.search(r'average:(\S+)', done.stderr)
    return float(m.group(1)) if done.returncode == 0 and m else None


def main():
    trace, grabs, work, capture, size = sys.argv[1:6]
    left, top = int(sys.argv[6]), int(sys.argv[7])
    min_db = float(sys.argv[8]) if len(sys.argv) > 8 else None
    width, height = (int(v) for v in size.split('x'))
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
    times = sorted({t for _, steps in wanted for t in steps})
    out = os.path.join(work, 'captured')
    done = subprocess.run([capture, '--size', size, '--times', ','.join(map(str, times)), '--out', out],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        print(f'FAIL: ostrel-capture failed: {done.stderr.strip()}')
        return 1
    matched = 0
    for n, steps in wanted:
        grab = os.path.join(work, f'grab-{n}.xwd')
        # The frame on the screen when the grab began first; byte-equal ends the search (a
        # grab on a loaded machine can span dozens of steps).
        scored = []
        for t in steps:
            scored.append((psnr(grab, os.path.join(out, f'frame-{t}.png'), width, height, left, top)
                           or 0.0, t))
            if min_db is None and scored[-1][0] == float('inf'):
                break
        db, best = max(scored)
        print(f'grab {n}: closest to the capture tool\'s step at {best} ms ({db:.1f} dB; '
              f'candidates {" ".join(map(str, steps))})')
        matched += db == float('inf') if min_db is None else db >= min_db
    kind = 'byte for byte' if min_db is None else f'within {min_db} dB of'
    print(f'{matched} of {len(wanted)} grabs are {kind} a step\'s frame')
    return 0 if matched == len(wanted) else 1


if __name__ == '__main__':
    sys.exit(main())
