#!/usr/bin/env python3
"""Turns compile_commands.json files into syntax-only compiler runs, one a line, for check_includes.sh.

Each line is "<label>\t<shell command>". A source file is compiled with its own command. A header whose
own .cpp includes it first is proven by that compile; any other header is compiled alone, as a one-line
file that includes it, with the command of a source that includes it (else a file of its folder).

Usage: syntax_only_commands.py SOURCE_ROOT COMPILE_COMMANDS[:PREFIX,PREFIX...] ...
A database given with prefixes contributes only the files under those folders (the fuzz targets come
from a clang build of their own).
"""

import json
import os
import re
import shlex
import sys

# Flags that name an output: the syntax check writes nothing.
FLAGS_WITH_VALUE = {"-o", "-MT", "-MF", "-MQ"}
FLAGS_ALONE = {"-c", "-MD", "-MMD"}


def syntax_only(arguments, source):
    """The compiler arguments without outputs or the source file, ending in -fsyntax-only."""
    result = []
    skip = False
    for arg in arguments:
        if skip:
            skip = False
            continue
        if arg in FLAGS_WITH_VALUE:
            skip = True
            continue
        if arg in FLAGS_ALONE or arg == source:
            continue
        result.append(arg)
    return result + ["-fsyntax-only"]


def load(root, argument):
    path, _, prefixes = argument.partition(":")
    prefixes = [p.rstrip("/") + "/" for p in prefixes.split(",") if p]
    entries = {}
    with open(path, encoding="utf-8") as f:
        for entry in json.load(f):
            source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            relative = os.path.relpath(source, root)
            # Generated files (moc, resources) live in the build folder and are not ours to check.
            if relative.startswith("..") or relative.startswith("build/"):
                continue
            if prefixes and not any(relative.startswith(p) for p in prefixes):
                continue
            arguments = entry.get("arguments") or shlex.split(entry["command"])
            entries[relative] = (entry["directory"], syntax_only(arguments, entry["file"]))
    return entries


def project_headers(root):
    headers = []
    for folder, dirs, files in os.walk(root):
        relative_folder = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if not (relative_folder == "." and d == "build") and not d.startswith(".")]
        headers += [os.path.normpath(os.path.join(relative_folder, f)) for f in files if f.endswith(".h")]
    return sorted(headers)


def includers(root, sources):
    """For each included name ("thermogram/tdtv.h" or "tdtv.h"), the sources that include it."""
    found = {}
    pattern = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    for source in sources:
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            for name in pattern.findall(f.read()):
                found.setdefault(name, []).append(source)
    return found


def first_include(root, source):
    with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
        match = re.search(r'^\s*#\s*include\s+[<"]([^">]+)[">]', f.read(), re.M)
    return match.group(1) if match else None


def proven_by_own_source(root, header, sources):
    """Does the header's own .cpp include it before anything else? Then that compile covers it."""
    source = os.path.splitext(header)[0] + ".cpp"
    return source in sources and first_include(root, source) in (header, os.path.basename(header))


def source_for_header(header, sources, included_by):
    folder, name = os.path.split(header)
    # A header included by its short name belongs to the includer's folder.
    candidates = included_by.get(header, []) + [
        s for s in included_by.get(name, []) if os.path.dirname(s) == folder
    ]
    candidates += [s for s in sources if os.path.dirname(s) == folder]
    return candidates[0] if candidates else None


def main():
    root = os.path.realpath(sys.argv[1])
    entries = {}
    for argument in sys.argv[2:]:
        entries.update(load(root, argument))
    sources = sorted(entries)
    for source in sources:
        directory, arguments = entries[source]
        print(f"{source}\tcd {shlex.quote(directory)} && {shlex.join(arguments + [os.path.join(root, source)])}")
    included_by = includers(root, sources)
    unchecked = []
    proven = 0
    alone = 0
    for header in project_headers(root):
        if proven_by_own_source(root, header, entries):
            proven += 1
            continue
        source = source_for_header(header, entries, included_by)
        if source is None:
            unchecked.append(header)
            continue
        alone += 1
        directory, arguments = entries[source]
        line = f'#include "{os.path.join(root, header)}"'
        print(f"{header}\tcd {shlex.quote(directory)} && printf '%s\\n' {shlex.quote(line)} | "
              f"{shlex.join(arguments + ['-x', 'c++', '-'])}")
    for header in unchecked:
        print(f"note: no source of any target includes {header}; it is not checked", file=sys.stderr)
    print(f"{len(sources)} source files; headers: {alone} compiled alone, {proven} included first by their "
          f"own source, {len(unchecked)} unchecked", file=sys.stderr)


if __name__ == "__main__":
    main()
