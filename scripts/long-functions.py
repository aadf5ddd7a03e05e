#!/usr/bin/env python3
"""Lists the C++ functions longer than a limit (default 80 lines) under the given folders.

A brace counter, not a parser: comments, string and character literals (raw strings
included) and preprocessor lines are blanked first; a '{' opens a function body when the
text before it at namespace or class scope ends in ')' or a specifier after one
(const, noexcept, override, final, mutable, a trailing return type). Lambdas and blocks
count towards the function around them. A function's length runs from the first line of
its declaration to its closing brace.

  scripts/long-functions.py [--limit N] [--all] [DIR_OR_FILE...]   (default: src)
"""

import argparse
import signal
import os
import re
import sys

SPECIFIERS = {"const", "noexcept", "override", "final", "mutable", "volatile", "&", "&&"}
SCOPE_WORDS = re.compile(r"\b(namespace|class|struct|union|enum)\b")


def blank_non_code(text):
    """Returns the text with comments, literals and preprocessor lines replaced by spaces,
    newlines kept, so that offsets and line numbers stay those of the file."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            # A directive, with its continuation lines.
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 1
                j += 1
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        if c == "\n":
            at_line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                # A digit separator (1'000'000).
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def opens_function(head):
    """Whether the declaration text before a '{' at namespace or class scope is a function's."""
    head = head.strip()
    if not head or SCOPE_WORDS.match(head) or "(" not in head:
        return False
    if re.search(r"\b(class|struct|union|enum)\b[^()]*$", head):
        return False
    if "->" in head[head.rfind(")"):]:
        return True  # trailing return type
    words = head.split()
    while words and words[-1] in SPECIFIERS:
        words.pop()
    tail = " ".join(words)
    if re.search(r"\bnoexcept\s*\([^()]*\)$", tail):
        return True
    return tail.endswith(")")


def functions_in(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    code = blank_non_code(text)
    line_of = [0] * (len(code) + 1)
    line = 1
    for k, ch in enumerate(code):
        line_of[k] = line
        if ch == "\n":
            line += 1
    line_of[len(code)] = line

    found = []
    stack = []  # per open brace: None (scope or block) or the function's start offset
    head_start = 0  # where the current declaration at this scope began
    in_function = 0
    for k, ch in enumerate(code):
        if ch == "{":
            if in_function:
                stack.append(None)
                continue
            head = code[head_start:k]
            # A constructor's initialiser list, 'Foo() : a_{1}, b_(2) {': a brace right after
            # a name in the list initialises a member and leaves the declaration going on.
            init_list = re.search(r"\)\s*(?:noexcept\s*)?:(?!:)", head)
            if init_list and re.search(r"[\w>]\s*$", head):
                stack.append(("init", None))
                continue
            if opens_function(head[: init_list.start() + 1] if init_list else head):
                stack.append(("function", head_start + (len(head) - len(head.lstrip()))))
                in_function += 1
            else:
                stack.append(("scope", None))
                head_start = k + 1
        elif ch == "}":
            if not stack:
                continue
            kind = stack.pop()
            if kind is None:
                continue
            if kind[0] == "function":
                in_function -= 1
                start = kind[1]
                name = re.sub(r"\s+", " ", code[start:code.find("(", start)]).strip()
                name = name.split()[-1] if name else "?"
                found.append((line_of[k] - line_of[start] + 1, path, line_of[start], name))
                head_start = k + 1
            elif kind[0] == "scope":
                head_start = k + 1
            # an initialiser brace leaves the declaration going on
        elif ch == ";" and not in_function:
            head_start = k + 1
        elif ch == ":" and not in_function:
            # 'public:' and friends at class scope end a declaration.
            before = code[head_start:k].strip()
            if before in ("public", "private", "protected"):
                head_start = k + 1
    return found


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("paths", nargs="*", default=["src"])
    parser.add_argument("--limit", type=int, default=80)
    parser.add_argument("--all", action="store_true", help="list every function, longest first")
    args = parser.parse_args()

    files = []
    for p in args.paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                files += [os.path.join(root, n) for n in names if n.endswith((".cpp", ".h", ".hpp", ".cc"))]
        else:
            files.append(p)
    rows = []
    for f in sorted(files):
        rows += functions_in(f)
    rows.sort(key=lambda r: (-r[0], r[1], r[2]))
    shown = rows if args.all else [r for r in rows if r[0] > args.limit]
    for length, path, line, name in shown:
        print(f"{length:5d}  {path}:{line}  {name}")
    if not args.all:
        print(f"{len(shown)} function(s) over {args.limit} lines in {len(files)} files", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
