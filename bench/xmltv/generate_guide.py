#!/usr/bin/env python3
"""Writes a synthetic XMLTV guide for the parser benchmark.

generate_guide.py PROGRAMMES OUTPUT [--channels N] [--gzip]

The guide looks like the large guides portals export: a DOCTYPE, every channel with names and an
icon first, then the programmes of each channel in turn, each with two titles, a sub-title, a
description with umlauts and an entity, a category and an icon (about 500 bytes a programme, so
that 1,000,000 programmes stay below the 512 Mi characters that a JavaScript string of the peer
parsers can hold). The same arguments always give the same bytes. The channel ids
are written to OUTPUT.channels, one a line, so that the benchmark can pick a subset.
"""

import argparse
import gzip
import random
import sys

WORDS = ("Nachrichten Wetter Sport Film Serie Dokumentation Reise Küche Natur Geschichte Wissen "
         "Musik Konzert Magazin Gespräch Quiz Kinder Tiere Technik Börse Zürich Genève Schweiz "
         "Alpen Bahn Grenzgänger Premiere Wiederholung Folge Staffel").split()
CATEGORIES = ("News", "Sport", "Movie", "Series", "Documentary", "Kids", "Music", "Magazine")


def stamp(seconds):
    days, rest = divmod(seconds, 86400)
    # Civil date from days since 1970-01-01 (proleptic Gregorian).
    z = days + 719468
    era = z // 146097
    doe = z - era * 146097
    yoe = (doe - doe // 1460 + doe // 36524 - doe // 146096) // 365
    y = yoe + era * 400
    doy = doe - (365 * yoe + yoe // 4 - yoe // 100)
    mp = (5 * doy + 2) // 153
    d = doy - (153 * mp + 2) // 5 + 1
    m = mp + 3 if mp < 10 else mp - 9
    y += m <= 2
    return "%04d%02d%02d%02d%02d%02d +0100" % (y, m, d, rest // 3600, rest // 60 % 60, rest % 60)


SYLLABLES = ("ka ri to mu se la ne po ch ä ü ö ber gen sch tz ra li mo da fe ga hu ji ko lu mi "
             "na or pe qu st ve wa xe yo ze").split()


def vocabulary(rng, size):
    # Real guides compress about four to one; a small vocabulary would compress far better.
    words = list(WORDS)
    while len(words) < size:
        words.append("".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 5))).capitalize())
    return words


def sentence(rng, words, count):
    return " ".join(rng.choice(words) for _ in range(count))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programmes", type=int)
    parser.add_argument("output")
    parser.add_argument("--channels", type=int, default=500)
    parser.add_argument("--gzip", action="store_true", help="also write OUTPUT.gz")
    args = parser.parse_args()

    rng = random.Random(1)
    words = vocabulary(rng, 20000)
    channels = ["kanal-%04d.ch" % i for i in range(args.channels)]
    per_channel, extra = divmod(args.programmes, args.channels)
    start = 1704063600  # 2024-01-01 00:00 +0100

    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n')
        out.write('<tv generator-info-name="ondivo-bench">\n')
        for i, cid in enumerate(channels):
            out.write('  <channel id="%s">\n    <display-name lang="de">Kanal %d</display-name>\n'
                      '    <display-name>K%d</display-name>\n'
                      '    <icon src="https://img.example.net/logo/%d.png?w=400&amp;h=300"/>\n'
                      '  </channel>\n' % (cid, i, i, i))
        chunk = []
        for i, cid in enumerate(channels):
            t = start
            for n in range(per_channel + (1 if i < extra else 0)):
                length = rng.choice((900, 1800, 2700, 3600, 5400))
                title = sentence(rng, words, 3)
                chunk.append(
                    '  <programme start="%s" stop="%s" channel="%s">\n'
                    '    <title lang="de">%s</title>\n'
                    '    <title lang="en">%s</title>\n'
                    '    <sub-title lang="de">Folge %d</sub-title>\n'
                    '    <desc lang="de">%s &amp; %s.</desc>\n'
                    '    <category lang="en">%s</category>\n'
                    '    <icon src="https://img.example.net/epg/%d/%d.jpg"/>\n'
                    '  </programme>\n'
                    % (stamp(t), stamp(t + length), cid, title, title, n + 1,
                       sentence(rng, words, 9), sentence(rng, words, 4), rng.choice(CATEGORIES), i, n))
                t += length
                if len(chunk) >= 10000:
                    out.write("".join(chunk))
                    chunk.clear()
        out.write("".join(chunk))
        out.write("</tv>\n")

    with open(args.output + ".channels", "w", encoding="utf-8") as ids:
        ids.write("\n".join(channels) + "\n")

    if args.gzip:
        with open(args.output, "rb") as src, gzip.open(args.output + ".gz", "wb", compresslevel=6) as dst:
            while True:
                block = src.read(1 << 20)
                if not block:
                    break
                dst.write(block)
    return 0


if __name__ == "__main__":
    sys.exit(main())
