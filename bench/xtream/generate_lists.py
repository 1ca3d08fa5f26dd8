#!/usr/bin/env python3
"""Writes large portal list answers for the list decoding benchmark.

generate_lists.py KIND COUNT OUTPUT

KIND is live, movies or series. The elements are the real portal answers of
tests/data/real/xtream/fishit-player taken in turn, with stream ids (series ids) and channel
numbers renumbered 1..COUNT so that no two are alike:
  live    get_live_streams.json (11,549 streams)
  movies  the complete elements of get_vod_streams_TRUNCATED_at_32768.json
  series  the info block of get_series_info_large.json, which carries the fields of an element of
          the series list, with a series id and a number added and the names of the movies
The output is written as the panels write it: no blanks, "/" as "\\/", non-ASCII as \\uXXXX.
The same arguments always give the same bytes.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.path.join(HERE, "..", "..", "tests", "data", "real", "xtream", "fishit-player")


def real(name):
    with open(os.path.join(REAL, name), "rb") as f:
        return f.read()


def complete_elements(text):
    """The elements of a list that was cut off, up to the last one that is whole."""
    decoder = json.JSONDecoder()
    elements = []
    position = text.index("[") + 1
    while True:
        try:
            element, end = decoder.raw_decode(text, position)
        except json.JSONDecodeError:
            return elements
        elements.append(element)
        position = end
        while position < len(text) and text[position] in ", \n":
            position += 1


def renumbered(source, count, id_key):
    for i in range(count):
        element = dict(source[i % len(source)])
        original = element.get(id_key)
        # Keep the kind of value the portal used (number or text).
        element[id_key] = str(i + 1) if isinstance(original, str) else i + 1
        if "num" in element:
            element["num"] = i + 1
        yield element


def series_elements(count):
    info = json.loads(real("get_series_info_large.json"))["info"]
    movies = complete_elements(real("get_vod_streams_TRUNCATED_at_32768.json").decode("utf-8"))
    for i in range(count):
        element = {"num": i + 1, "name": movies[i % len(movies)]["name"], "series_id": i + 1}
        element.update((key, value) for key, value in info.items() if key != "name")
        yield element


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("live", "movies", "series"):
        sys.exit(__doc__)
    kind, count, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "live":
        elements = renumbered(json.loads(real("get_live_streams.json")), count, "stream_id")
    elif kind == "movies":
        source = complete_elements(real("get_vod_streams_TRUNCATED_at_32768.json").decode("utf-8"))
        elements = renumbered(source, count, "stream_id")
    else:
        elements = series_elements(count)
    with open(output, "w", encoding="ascii") as f:
        f.write("[")
        for i, element in enumerate(elements):
            if i:
                f.write(",")
            f.write(json.dumps(element, separators=(",", ":")).replace("/", "\\/"))
        f.write("]")


if __name__ == "__main__":
    main()
