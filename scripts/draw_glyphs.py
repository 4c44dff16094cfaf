#!/usr/bin/env python3
"""Draws the 16 x 16 button pictures under forms/ from the pixel maps below."""
import pathlib
import struct
import zlib

COLOURS = {
    '.': (0, 0, 0, 0),
    'k': (0, 0, 0, 255),
    'y': (255, 255, 0, 255),
    'o': (128, 128, 0, 255),
    'w': (255, 255, 255, 255),
    'g': (128, 128, 128, 255),
    's': (192, 192, 192, 255),
    'c': (0, 255, 255, 255),
    'r': (255, 0, 0, 255),
}

GLYPHS = {
    'newdir': [
        '..........r.....',
        '......r...r...r.',
        '.......r..r..r..',
        '........r...r...',
        '.....rrr.....rrr',
        '........r...r...',
        '.kkkkk.r..r..r..',
        'kyywyyk...r.....',
        'kywyyyykkkkkkk..',
        'kyyyyyyyyyyyyk..',
        'kywyyyyyyyyyyk..',
        'kyyyyyyyyyyyyk..',
        'kywyyyyyyyyyyk..',
        'kyyyyyyyyyyyyk..',
        'kooooooooooooo..',
        '................',
    ],
    'newroot': [
        '.kkkk...........',
        'kyyyyk..........',
        'kyyyyykkkk......',
        'kyyyyyyyyk......',
        'koooooooook.....',
        '...k............',
        '...k...kkkk.....',
        '...k..kyyyyk....',
        '...kkkkyyyyykkk.',
        '...k..kyyyyyyyk.',
        '...k..kooooooook',
        '...k............',
        '...k...kkkk.....',
        '...k..kyyyyk....',
        '...kkkkyyyyykkk.',
        '......kooooooook',
    ],
    'browse': [
        '....kkkk........',
        '..kksssskk......',
        '.kscwwccssk.....',
        '.kcwwccccsk.....',
        'kscwcccccssk....',
        'kscccccccssk....',
        'ksccccccsssk....',
        'kssccccsssgk....',
        '.kssssssggk.....',
        '.kkssssgggkk....',
        '..kkkkkkkkkkk...',
        '.........kkggk..',
        '..........kkggk.',
        '...........kkggk',
        '............kkgk',
        '.............kk.',
    ],
}


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = b''.join(b'\0' + b''.join(bytes(COLOURS[p]) for p in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


forms = pathlib.Path(__file__).resolve().parent.parent / 'forms'
for name, rows in GLYPHS.items():
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
    (forms / f'{name}.png').write_bytes(png(rows))
