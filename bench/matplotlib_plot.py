"""What log_plot times beside kivtool log plot: canmatrix decodes the frames of
a plain "seconds identifier data" file with a DBC database, and matplotlib
(Agg) draws the named signals, one lane each, as steps into a PNG.

usage: matplotlib_plot.py DB FRAMES OUT.png WIDTHxHEIGHT SIGNAL...
"""
import sys

import canmatrix
import canmatrix.formats
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main():
    database, frames_path, out, size = sys.argv[1:5]
    names = sys.argv[5:]
    width, height = (int(v) for v in size.split("x"))
    db = canmatrix.formats.loadp_flat(database)

    wanted = {}  # identifier -> (frame, [signal names])
    units = {}
    for name in names:
        for frame in db.frames:
            signal = frame.signal_by_name(name)
            if signal is not None:
                wanted.setdefault(frame.arbitration_id.id, (frame, []))[1].append(name)
                units[name] = signal.unit
                break
        else:
            sys.exit("unknown signal " + name)

    times = {name: [] for name in names}
    values = {name: [] for name in names}
    with open(frames_path) as lines:
        for line in lines:
            time, ident, data = line.split()
            entry = wanted.get(int(ident, 16))
            if entry is None:
                continue
            frame, signals = entry
            decoded = frame.decode(bytearray.fromhex(data))
            for name in signals:
                times[name].append(float(time))
                values[name].append(float(decoded[name].phys_value))

    dpi = 100
    figure, lanes = plt.subplots(len(names), 1, sharex=True, figsize=(width / dpi, height / dpi), dpi=dpi)
    if len(names) == 1:
        lanes = [lanes]
    for lane, name in zip(lanes, names):
        lane.step(times[name], values[name], where="post", linewidth=0.8, label=name)
        lane.set_ylabel(units[name])
        lane.grid(True)
        lane.legend(loc="upper right")
    lanes[-1].set_xlabel("time (s)")
    figure.savefig(out, dpi=dpi)
    for name in names:
        print("%s: %d samples" % (name, len(times[name])))


main()
