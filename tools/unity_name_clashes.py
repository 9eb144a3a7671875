#!/usr/bin/env python3
"""Lists the names that two source files of one batched target define with internal linkage.

A unity batch compiles its files as one. Two helpers of the same name in unnamed namespaces (or
declared static at namespace scope) then collide, or, with different parameters, become overloads,
and a call in the later file may reach the earlier file's helper without a word. Which files share a
batch changes whenever a file joins the target, so any two files of a target count.

Usage: unity_name_clashes.py SOURCE_ROOT COMPILE_COMMANDS
Targets under bench/ compile their files one by one (bench/CMakeLists.txt) and are left out. Exit
status 1 when any name is shared.

The reading is lexical, not a compiler's: comments, literals and preprocessor lines are dropped, and
each declaration directly in an unnamed namespace yields the name before its parameter list, its
initialiser, its body or its ';' (so does one marked static at namespace scope, and an unscoped
enum's enumerators). Operators, macro calls, using-declarations and static_asserts yield none.
"""

import json
import os
import re
import shlex
import sys

UNBATCHED_FOLDERS = ("bench/",)

TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|\S")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*$")
MACRO = re.compile(r"[A-Z][A-Z0-9_]*$")
TYPE_KEYS = {"struct", "class", "union", "enum"}
# Words that stand before a parenthesis in a declaration without naming it.
NOT_NAMES = {"decltype", "alignas", "noexcept", "sizeof", "__attribute__", "requires"}


def strip(text):
    """The text without comments, string and character literals, and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
        elif line_start and c == "#":
            # A directive runs to the end of its line, with continuations.
            while i < n and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
        elif c.isspace():
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delimiter = text[i + 2 : open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            i = n if end < 0 else end + len(delimiter) + 2
            out.append(" 0 ")
            line_start = False
        elif c == '"' or (c == "'" and not text[i - 1].isalnum()):
            # A quote after a letter or digit is a digit separator (1'000), not a character literal.
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(" 0 ")
            line_start = False
        else:
            out.append(c)
            i += 1
            line_start = False
    return "".join(out)


def template_head_end(tokens):
    """Where the declaration after "template <...>" starts; None while the parameter list is open."""
    depth = 0
    for k, t in enumerate(tokens):
        depth += (t == "<") - (t == ">")
        if depth == 0 and t == ">":
            return k + 1
    return None


def without_template_head(tokens):
    if tokens[:1] != ["template"]:
        return tokens
    end = template_head_end(tokens)
    return [] if end is None else without_template_head(tokens[end:])


def declared_name(head):
    """The name that a declaration with these tokens (up to its initialiser, body or ';') declares."""
    tokens = without_template_head(head)
    if not tokens or tokens[0] in {"static_assert", "friend", "extern"} or "operator" in tokens:
        return None
    if tokens[0] in {"using", "namespace"}:
        # "using X = ..." arrives here as "using X"; a using-declaration or directive declares nothing.
        return tokens[1] if len(tokens) == 2 else None
    if MACRO.match(tokens[0]) and tokens[1:2] == ["("]:
        return None  # a macro's invocation, such as TEST(...)
    depth = 0
    for k, t in enumerate(tokens):
        if t in TYPE_KEYS and depth == 0 and "(" not in tokens[:k]:
            names = [x for x in tokens[k + 1 :] if IDENTIFIER.match(x) and x not in {"class", "final"}]
            return names[0] if names else None
        if t == "(" and depth == 0 and k > 0 and IDENTIFIER.match(tokens[k - 1]):
            if tokens[k - 1] not in NOT_NAMES:
                return tokens[k - 1]
        depth += (t in "(<[") - (t in ")>]")
    # A variable: its name is the last word outside brackets.
    depth = 0
    name = None
    for t in tokens:
        if depth == 0 and IDENTIFIER.match(t):
            name = t
        depth += (t in "(<[") - (t in ")>]")
    return name


def enumerators(tokens):
    """The names an unscoped enum's body (without its braces) puts into the enclosing scope."""
    names = []
    expect = True
    depth = 0
    for t in tokens:
        if expect and IDENTIFIER.match(t):
            names.append(t)
        expect = t == "," and depth == 0
        depth += (t in "({[") - (t in ")}]")
    return names


class Scanner:
    """Walks a file's tokens and collects the names of its unnamed namespaces and static declarations.

    names maps each name to the text an alias stands for ("using X = ...", "namespace fs = ...",
    typedef), which may be repeated unchanged, or to None for everything that may not.
    """

    def __init__(self):
        self.names = {}
        self.scopes = []  # per open brace: "namespace", "unnamed", "enum" or "block"
        self.head = []  # tokens of the declaration being read at namespace level
        self.skip_to_semicolon = False  # inside an initialiser or after a class body
        self.alias = None  # [name, tokens] of an alias whose definition is being read
        self.tokens = []
        self.enum_start = 0

    def record(self, head):
        """Notes the name that a declaration with these tokens defines, when it is internal."""
        internal = "unnamed" in self.scopes or without_template_head(head)[:1] == ["static"]
        name = declared_name(head) if internal else None
        if name:
            alias = head[:1] in (["using"], ["namespace"]) or "typedef" in head
            self.names[name] = " ".join(head) if alias else None
        return name

    def open_brace(self):
        head = self.head[1:] if self.head[:1] == ["inline"] else self.head
        self.head = []
        if head[:1] == ["namespace"]:
            # A namespace inside an unnamed one is internal as well.
            unnamed = len(head) == 1 or "unnamed" in self.scopes
            self.scopes.append("unnamed" if unnamed else "namespace")
            return
        if head == ["extern", "0"]:  # extern "C" {
            self.scopes.append(self.scopes[-1] if self.scopes else "namespace")
            return
        if self.skip_to_semicolon:
            self.scopes.append("block")
            return
        self.record(head)
        if "unnamed" in self.scopes and "enum" in head and "class" not in head and "struct" not in head:
            self.scopes.append("enum")
            self.enum_start = len(self.tokens)
        else:
            self.scopes.append("block")
        # A function body ends its declaration; a class body or a braced value ends at the ';'.
        is_function = "(" in head and not any(t in TYPE_KEYS for t in head)
        self.skip_to_semicolon = not is_function

    def close_brace(self):
        scope = self.scopes.pop() if self.scopes else "block"
        if scope == "enum":
            for name in enumerators(self.tokens[self.enum_start : -1]):
                self.names[name] = None
        if scope in {"namespace", "unnamed"}:
            self.skip_to_semicolon = False
        self.head = []

    def semicolon(self):
        if self.alias:
            name, tokens = self.alias
            self.names[name] = self.names[name] + " = " + " ".join(tokens)
        elif not self.skip_to_semicolon:
            self.record(self.head)
        self.skip_to_semicolon = False
        self.alias = None
        self.head = []

    def scan(self, text):
        for t in TOKEN.findall(strip(text)):
            self.tokens.append(t)
            at_namespace_level = not self.scopes or self.scopes[-1] in {"namespace", "unnamed"}
            if t == "{":
                if at_namespace_level:
                    self.open_brace()
                else:
                    self.scopes.append("block")
            elif t == "}":
                self.close_brace()
            elif not at_namespace_level:
                continue
            elif t == ";":
                self.semicolon()
            elif self.skip_to_semicolon:
                if self.alias:
                    self.alias[1].append(t)
            elif t == "=" and self.brackets_open() == 0 and self.head[-1:] != ["operator"]:
                name = self.record(self.head)
                if name and self.names[name] is not None:
                    self.alias = [name, []]
                self.skip_to_semicolon = True
                self.head = []
            else:
                self.head.append(t)
        return self.names

    def brackets_open(self):
        """Brackets open in the declaration so far; an unclosed template parameter list counts as one."""
        if self.head[:1] == ["template"] and template_head_end(self.head) is None:
            return 1
        return sum((t in "([") - (t in ")]") for t in self.head)


def internal_names(text):
    return Scanner().scan(text)


def target_of(arguments):
    output = arguments[arguments.index("-o") + 1]
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return match.group(1) if match else output


def clashes_in(root, targets):
    """One line per name that two files of one target define, naming the target and the files."""
    lines = []
    for target, sources in sorted(targets.items()):
        defined_in = {}
        for source in sorted(sources):
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                for name, alias in internal_names(f.read()).items():
                    defined_in.setdefault(name, {})[source] = alias
        for name, where in sorted(defined_in.items()):
            # An alias may be declared again in the same words; anything else collides or overloads.
            if len(where) > 1 and (None in where.values() or len(set(where.values())) > 1):
                lines.append(f"{target}: {name} in {' '.join(where)}")
    return lines


def main():
    root = os.path.realpath(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        entries = json.load(f)
    targets = {}
    for entry in entries:
        source = os.path.relpath(os.path.normpath(os.path.join(entry["directory"], entry["file"])), root)
        if source.startswith(("..", "build/") + UNBATCHED_FOLDERS):
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        targets.setdefault(target_of(arguments), []).append(source)
    files = sum(len(sources) for sources in targets.values())
    found = clashes_in(root, targets)
    if found:
        print("unity_name_clashes: these names are defined with internal linkage in two or more files of one "
              "target, which a unity batch may compile as one:")
        for line in found:
            print(f"  {line}")
        print("Give each its own name, or move a shared helper to a header.")
        return 1
    print(f"unity_name_clashes: {files} files of batched targets, no name shared between two of them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
