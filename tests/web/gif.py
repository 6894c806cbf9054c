"""Reads the first picture of a GIF file (what the game's recordings are), in Python's standard
library only: the screen size and the first image's colours, pixel by pixel."""


class Picture:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def pixel(self, x, y):
        return self.pixels[y * self.width + x]


def _colour_table(data, pos, flags):
    if not flags & 0x80:
        return None, pos
    count = 2 << (flags & 7)
    table = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(count)]
    return table, pos + 3 * count


def _sub_blocks(data, pos):
    out = bytearray()
    while data[pos]:
        out += data[pos + 1:pos + 1 + data[pos]]
        pos += 1 + data[pos]
    return bytes(out), pos + 1


def _lzw(code_size, data, count):
    clear, end = 1 << code_size, (1 << code_size) + 1
    width, table, out, previous = code_size + 1, None, [], None
    bits, nbits, i = 0, 0, 0

    def reset():
        return [[c] for c in range(clear)] + [None, None]

    table = reset()
    while len(out) < count:
        while nbits < width:
            if i >= len(data):
                return out
            bits |= data[i] << nbits
            nbits += 8
            i += 1
        code = bits & ((1 << width) - 1)
        bits >>= width
        nbits -= width
        if code == clear:
            table, width, previous = reset(), code_size + 1, None
            continue
        if code == end:
            break
        if code < len(table) and table[code] is not None:
            entry = table[code]
            if previous is not None:
                table.append(previous + [entry[0]])
        else:
            entry = previous + [previous[0]]
            table.append(entry)
        out.extend(entry)
        previous = entry
        if len(table) == (1 << width) and width < 12:
            width += 1
    return out


def first_picture(data):
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("not a GIF file")
    width, height = int.from_bytes(data[6:8], "little"), int.from_bytes(data[8:10], "little")
    global_table, pos = _colour_table(data, 13, data[10])
    while pos < len(data):
        kind = data[pos]
        if kind == 0x21:  # an extension: skip it
            _, pos = _sub_blocks(data, pos + 2)
        elif kind == 0x2C:
            left, top = int.from_bytes(data[pos + 1:pos + 3], "little"), int.from_bytes(data[pos + 3:pos + 5], "little")
            w, h = int.from_bytes(data[pos + 5:pos + 7], "little"), int.from_bytes(data[pos + 7:pos + 9], "little")
            flags = data[pos + 9]
            if flags & 0x40:
                raise ValueError("interlaced pictures are not read here")
            table, pos = _colour_table(data, pos + 10, flags)
            table = table or global_table
            code_size = data[pos]
            compressed, pos = _sub_blocks(data, pos + 1)
            indexes = _lzw(code_size, compressed, w * h)
            pixels = [(0, 0, 0)] * (width * height)
            for y in range(h):
                for x in range(w):
                    pixels[(top + y) * width + left + x] = table[indexes[y * w + x]]
            return Picture(width, height, pixels)
        else:
            break
    raise ValueError("no picture in the GIF file")


def read_first_picture(path):
    with open(path, "rb") as f:
        return first_picture(f.read())
