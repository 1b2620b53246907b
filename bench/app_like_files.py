"""An application-like folder for the benchmarks: the smaller half of Wine's i386 DLLs up to
55 MB, then text documents up to 70 MB in all, some two thousand files (the sizes scale with
the total asked for). The text and the choices come from the caller's seeded `random`, so the
same seed gives the same files.

As a program: python3 app_like_files.py FOLDER [MEGABYTES] (70 by default; seed 1)."""
import glob
import os
import random
import shutil
import sys

DLLS = '/usr/lib/i386-linux-gnu/wine/i386-windows'


def make_words(rng=random):
    return [''.join(rng.choice('etaoinshrdlucmfwyp') for _ in range(rng.randint(2, 10)))
            for _ in range(4000)]


def text(words, size, rng=random):
    out, n = [], 0
    while n < size:
        line = ' '.join(rng.choice(words) for _ in range(rng.randint(5, 14))) + '.\r\n'
        out.append(line)
        n += len(line)
    return ''.join(out)[:size].encode()


def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def make_app(app, words, megabytes=70, rng=random):
    """The DLLs up to 55/70 of the total, then documents to the total."""
    limit = int(megabytes * 2**20)
    total = 0
    for dll in sorted(glob.glob(os.path.join(DLLS, '*.dll')), key=os.path.getsize):
        size = os.path.getsize(dll)
        if total + size > limit * 55 // 70:
            break
        folder = 'bin' if len(os.path.basename(dll)) % 3 else 'bin/plugins'
        os.makedirs(os.path.join(app, folder), exist_ok=True)
        shutil.copyfile(dll, os.path.join(app, folder, os.path.basename(dll)))
        total += size
    i = 0
    while total < limit:
        size = rng.choice([1500, 4000, 9000, 20000])
        put(os.path.join(app, 'docs', 'part%d' % (i % 9), 'topic%04d.txt' % i),
            text(words, size, rng))
        total += size
        i += 1


if __name__ == '__main__':
    if len(sys.argv) not in (2, 3):
        sys.exit('usage: app_like_files.py FOLDER [MEGABYTES]')
    random.seed(1)
    make_app(sys.argv[1], make_words(), float(sys.argv[2]) if len(sys.argv) == 3 else 70)
