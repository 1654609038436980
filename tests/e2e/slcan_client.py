# python-can's own slcan interface as the client of the two lines of
# `kivtool slcan`, against the virtual device looping every frame back on the
# other channel. Prints "ok ..." per part; an assertion ends it with status 1.
import re
import sys
import time

import can
import serial

line1, line2 = sys.argv[1], sys.argv[2]


def exchange(port, command, timeout=10.0):
    """Writes one command on a raw line and returns its answer up to CR or BELL."""
    port.timeout = timeout
    port.write(command.encode() + b"\r")
    answer = b""
    while True:
        c = port.read(1)
        assert c, "no answer to %r" % command
        answer += c
        if c in (b"\r", b"\a"):
            return answer.decode()


def frames(first_id, extended):
    out = []
    for dlc in range(9):
        out.append(can.Message(arbitration_id=first_id + dlc, is_extended_id=extended,
                               data=bytes((0x11 * dlc + i) & 0xFF for i in range(dlc))))
    return out


def key(m):
    return (m.arbitration_id, m.is_extended_id, m.dlc, bytes(m.data))


def receive(bus, count, timeout=10.0):
    got = []
    deadline = time.time() + timeout
    while len(got) < count and time.time() < deadline:
        m = bus.recv(0.2)
        if m is not None:
            got.append(m)
    return got


def check_direction(sender, receiver, name):
    sent = []
    for _ in range(3):
        sent += frames(0x100, False) + frames(0x18DAF100, True)
    sent += [can.Message(arbitration_id=0x7FF, is_extended_id=False, data=b"\xff" * 8),
             can.Message(arbitration_id=0x1FFFFFFF, is_extended_id=True, data=b""),
             can.Message(arbitration_id=0, is_extended_id=False, data=b"\x00")]
    for m in sent:
        sender.send(m)
    got = receive(receiver, len(sent))
    assert [key(m) for m in got] == [key(m) for m in sent], "%s: %r" % (name, got)
    assert receiver.recv(0.3) is None, name + ": a frame came twice"
    assert sender.recv(0.3) is None, name + ": the sending line got its own frame"
    print("ok %s %d frames" % (name, len(got)))


# Commands on a raw line while it is closed.
with serial.Serial(line1, timeout=10) as port:
    assert exchange(port, "V") == "V0130\r"
    assert exchange(port, "N") == "NKIV1\r"
    assert exchange(port, "t1230") == "\a"
    assert exchange(port, "s4E14") == "\a"
    assert exchange(port, "S0") == "\a"       # 10 kbit/s: not a rate of the device
    assert exchange(port, "S8") == "\r"       # 1 Mbit/s on CAN 1
    assert exchange(port, "F") == "\a"
print("ok commands")

bus1 = can.Bus(interface="slcan", channel=line1, bitrate=1000000, sleep_after_open=0)
bus2 = can.Bus(interface="slcan", channel=line2, bitrate=500000, sleep_after_open=0)
# The version answers come after the open commands before them.
assert bus1.get_version(10) == (1, 30)
assert bus2.get_version(10) == (1, 30)
assert bus2.get_serial_number(10) == "KIV2"
print("ok versions")

check_direction(bus1, bus2, "can1 to can2")
check_direction(bus2, bus1, "can2 to can1")

# Time stamps: the device's milliseconds after the data.
bus1.shutdown()
with serial.Serial(line1, timeout=10) as port:
    assert exchange(port, "Z1") == "\r"
    assert exchange(port, "O") == "\r"
    bus2.send(can.Message(arbitration_id=0x100, is_extended_id=False, data=b"\xaa"))
    text = b""
    while not text.endswith(b"\r") or text == b"\r":   # skips the answer of bus1's C
        if text == b"\r":
            text = b""
        c = port.read(1)
        assert c, "no frame with a time stamp"
        text += c
    assert re.fullmatch(rb"t1001AA[0-9A-F]{4}\r", text), text
    assert exchange(port, "C") == "\r"
    assert exchange(port, "Z0") == "\r"
print("ok time stamps")

# A client that stops reading: bus2 takes nothing while 12 000 frames flood
# its line; the other line goes on.
bus1 = can.Bus(interface="slcan", channel=line1, sleep_after_open=0)
assert bus1.get_version(10) == (1, 30)
flood = 12000
for n in range(flood):
    bus1.send(can.Message(arbitration_id=0x200, is_extended_id=False, data=n.to_bytes(4, "big")))
sent = [can.Message(arbitration_id=0x300, is_extended_id=False, data=n.to_bytes(2, "big")) for n in range(100)]
for m in sent:
    bus2.send(m)
got = receive(bus1, len(sent), 30)
assert [key(m) for m in got] == [key(m) for m in sent], "the other line stopped: %d frames" % len(got)
print("ok other line went on")

# The stalled line: what it kept is in order, and F shows the overrun.
port = bus2.serialPortOrig
port.write(b"F\r")
data = b""
deadline = time.time() + 30
flags = None
while time.time() < deadline:
    port.timeout = 0.5
    data += port.read(max(1, port.in_waiting))
    found = re.search(rb"(?:^|\r)F([0-9A-F]{2})\r", data)
    if found:
        flags = int(found.group(1), 16)
        data = data[:found.start() + 1]
        break
assert flags is not None, "no answer to F"
assert flags & 0x08, "no overrun flag: %02X" % flags
numbers = [int(m.group(1), 16) for m in re.finditer(rb"t2004([0-9A-F]{8})\r", data)]
assert numbers == sorted(set(numbers)), "the stalled line's frames are out of order or twice"
assert 0 < len(numbers) < flood, "frames kept: %d" % len(numbers)
print("ok stalled line kept %d of %d frames, flags %02X" % (len(numbers), flood, flags))

bus1.shutdown()
bus2.shutdown()
