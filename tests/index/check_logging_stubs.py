#!/usr/bin/env python3
"""Checks that no function of the game's code is a stub that only logs.

Usage: check_logging_stubs.py

A stub is a guest function's body (in a .cpp or .h file of generated/default) whose statements are
the trace hook (`Enter`) and only log lines (`VDK_LOG_*`), discarded arguments (`(void)x`) and a return
of a literal, `{}` or a name, with at least one log line; or any log line whose text says that
the code is missing ("not built yet", "until it is joined", "not joined yet"). A function of
KNOWN_STUBS is allowed, with the reason given there; the README's "Not built yet" must name it.

Prints one line per stub (file, line, function) and exits 1 when there is one.
"""
import os
import re
import sys

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
GAME = os.path.join(REPOSITORY, 'generated', 'default')
README = os.path.join(REPOSITORY, 'README.md')

sys.path.insert(0, os.path.join(REPOSITORY, 'cmake'))
from unity_groups import strip_comments_and_literals  # noqa: E402

# Functions allowed to stay stubs: name -> why (each is named in the README's "Not built yet").
KNOWN_STUBS = {
    'CreateDrawInstance': 'the render instance record and its set-up are described nowhere',
    'BindDrawInstance': 'the render instance record and its set-up are described nowhere',
    'SubmitDrawItem': 'the draw path behind a material submission is described nowhere',
}

MISSING_TEXT = re.compile(r'\bVDK_LOG\w*\s*\((?:[^;"]|"(?:\\.|[^"\\])*")*?'
                          r'"(?:\\.|[^"\\])*(?:not built yet|until it is joined|not joined yet)',
                          re.S)
CONTROL = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof', 'decltype', 'alignof',
           'static_assert', 'noexcept'}
QUALIFIERS = {'const', 'noexcept', 'override', 'final', 'mutable', '&', '&&'}
TRIVIAL = [
    re.compile(r'^(?:vdk::guest::)?Enter\b[\s\S]*$'),
    re.compile(r'^VDK_LOG\w*\s*\([\s\S]*\)$'),
    re.compile(r'^(?:\(void\)\s*\w+\s*,?\s*)+$'),
    re.compile(r'^return(?:\s+(?:-?[\d][\w.]*|true|false|nullptr|\{\}|""|[A-Za-z_][\w:]*))?$'),
]


def matching_open(text, close):
    """Index of the parenthesis that the one at close closes, or -1."""
    depth = 0
    for i in range(close, -1, -1):
        if text[i] == ')':
            depth += 1
        elif text[i] == '(':
            depth -= 1
            if depth == 0:
                return i
    return -1


def function_name(text, brace):
    """The name of the function whose body opens at brace, or None when it is no function body."""
    head = text[max(0, brace - 2000):brace]
    arrow, close = head.rfind('->'), head.rfind(')')
    if arrow > close:  # a trailing return type
        head = head[:arrow]
    head = head.rstrip()
    while True:
        word = re.search(r'(&&|&|\w+)$', head)
        if not word or word.group(1) not in QUALIFIERS:
            break
        head = head[:word.start()].rstrip()
    if not head.endswith(')'):
        return None
    opening = matching_open(head, len(head) - 1)
    if opening < 0:
        return None
    name = re.search(r'([A-Za-z_][\w:~]*)\s*$', head[max(0, opening - 200):opening])
    if not name or name.group(1).split('::')[-1] in CONTROL:
        return None
    return name.group(1)


def statements(body):
    out, depth, current = [], 0, []
    for c in body:
        if c in '({[':
            depth += 1
        elif c in ')}]':
            depth -= 1
        if c == ';' and depth == 0:
            out.append(''.join(current).strip())
            current = []
        else:
            current.append(c)
    rest = ''.join(current).strip()
    if rest:
        out.append(rest)
    return [s for s in out if s]


def stub_bodies(text):
    """(line, name) of each guest function body of text (one with a trace hook) that only logs."""
    found = []
    braces = [(m.start(), m.group(0)) for m in re.finditer(r'[{}]', text)]
    stack = []  # True for a function body
    for k, (i, c) in enumerate(braces):
        if c == '}':
            if stack:
                stack.pop()
            continue
        name = None if any(stack) else function_name(text, i)
        stack.append(name is not None)
        if name is None:
            continue
        depth, end = 0, len(text)
        for j, d in braces[k:]:
            depth += 1 if d == '{' else -1
            if depth == 0:
                end = j
                break
        body = text[i + 1:end]
        if '{' in body.replace('{}', ''):
            continue
        parts = statements(body)
        if (any(p.startswith('VDK_LOG') for p in parts) and
                any(TRIVIAL[0].match(p) for p in parts) and
                all(any(t.match(p) for t in TRIVIAL) for p in parts)):
            found.append((text.count('\n', 0, i) + 1, name))
    return found


def not_built_section():
    text = open(README, encoding='utf-8').read()
    m = re.search(r'^## Not built yet\n(.*?)(?=^## )', text, re.S | re.M)
    return m.group(1) if m else ''


def main():
    failures = []
    seen = set()
    for folder, _, files in os.walk(GAME):
        for file_name in sorted(files):
            if not file_name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, file_name)
            relative = os.path.relpath(path, GAME)
            raw = open(path, encoding='utf-8').read()
            stubs = {(line, name) for line, name in stub_bodies(strip_comments_and_literals(raw))}
            for m in MISSING_TEXT.finditer(raw):
                line = raw.count('\n', 0, m.start()) + 1
                if not any(abs(line - known) <= 3 for known, _ in stubs):
                    stubs.add((line, 'a log line that says the code is missing'))
            for line, name in sorted(stubs):
                short = name.split('::')[-1]
                if short in KNOWN_STUBS:
                    seen.add(short)
                    continue
                failures.append(f'{relative}:{line}: {name}')
    section = not_built_section()
    for name, reason in sorted(KNOWN_STUBS.items()):
        if name not in section:
            failures.append(f'README.md: "Not built yet" does not name {name} ({reason})')
        if name not in seen:
            failures.append(f'{name} is no stub any more: remove it from KNOWN_STUBS')
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
