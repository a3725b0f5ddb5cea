#!/usr/bin/env python3
"""Checks the arrows between the folders, through every include our own headers pull in:
  station/ includes nothing of sim/ or ui/;
  only archive/ (and its tests and benchmarks) sees <git2.h>;
  only ui/ (and tools/, tests/ui/, bench/ui/) sees a Qt Widgets header.
A header counts where it is compiled: each source file is followed through the headers it
includes, and a header that no file includes is followed on its own.
  scripts/check-layers.py [Qt's include folder]
Prints each breach with the chain of includes that brings it in; exits 1 if any is new."""

import glob
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
FOLDERS = ['base', 'record', 'terminal', 'config', 'settings', 'archive', 'sheet', 'station', 'console', 'ui',
           'cli', 'sim', 'tests', 'bench', 'fuzz', 'tools']
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def qt_widgets_headers(qt_include):
    folder = os.path.join(qt_include, 'QtWidgets')
    if not os.path.isdir(folder):
        sys.exit(f'check-layers: no Qt Widgets headers in {folder}')
    # <QWidget>, <qwidget.h> and <QtWidgets/QWidget> alike; lower case, as the file names vary.
    names = {name.lower() for name in os.listdir(folder)}
    return names | {name[:-2] for name in names if name.endswith('.h')}


def qt_include_folder():
    if len(sys.argv) > 1:
        return sys.argv[1]
    found = sorted(glob.glob('/usr/include/*/qt6')) + sorted(glob.glob('/usr/include/qt6'))
    if not found:
        sys.exit('check-layers: Qt 6 headers not found; name their folder as the argument')
    return found[0]


def our_files():
    files = []
    for folder in FOLDERS:
        for path in glob.glob(os.path.join(ROOT, folder, '**', '*'), recursive=True):
            if path.endswith(('.h', '.cpp')):
                files.append(os.path.relpath(path, ROOT))
    return sorted(files)


def includes_of(path):
    with open(os.path.join(ROOT, path), encoding='utf-8', errors='replace') as f:
        text = f.read()
    result = []
    for kind, name in INCLUDE.findall(text):
        if kind == '"':
            # Includes name their folder from the root; a bare name is beside the file.
            for candidate in (name, os.path.join(os.path.dirname(path), name)):
                candidate = os.path.normpath(candidate)
                if os.path.isfile(os.path.join(ROOT, candidate)):
                    result.append(('ours', candidate))
                    break
            else:
                result.append(('system', name))
        else:
            result.append(('system', name))
    return result


def under(path, *folders):
    return any(path == f or path.startswith(f + '/') for f in folders)


def rules(widgets):
    # The edge that crosses into sim/ or ui/ is the breach, not the ones within them.
    def station_layer(root, path, name, ours):
        return under(root, 'station') and ours and under(name, 'sim', 'ui') and not under(path, 'sim', 'ui')

    def git2(root, path, name, ours):
        return not ours and name == 'git2.h' and not under(root, 'archive', 'tests/archive', 'bench/archive')

    def qt_widgets(root, path, name, ours):
        if ours or under(root, 'ui', 'tools', 'tests/ui', 'bench/ui'):
            return False
        base = name.lower()
        if base.startswith('qtwidgets/'):
            return True
        return base in widgets

    return [('station-layer', 'station/ includes nothing of sim/ or ui/', station_layer),
            ('git2-only-in-archive', 'only archive/ includes <git2.h>', git2),
            ('widgets-only-in-ui', 'only ui/ includes Qt Widgets', qt_widgets)]


def main():
    widgets = qt_widgets_headers(qt_include_folder())
    files = our_files()
    graph = {path: includes_of(path) for path in files}
    included = {name for edges in graph.values() for kind, name in edges if kind == 'ours'}
    roots = [path for path in files if path.endswith('.cpp') or path not in included]
    checks = rules(widgets)

    breaches = {}  # (rule, file that includes it) -> one example chain
    for root in roots:
        # Depth-first through our headers, keeping the chain that reached each.
        seen = {root}
        stack = [(root, [root])]
        while stack:
            path, chain = stack.pop()
            for kind, name in graph[path]:
                ours = kind == 'ours'
                for rule, _, breaks in checks:
                    if breaks(root, path, name, ours):
                        breaches.setdefault((rule, path), chain + [name])
                if ours and name not in seen:
                    seen.add(name)
                    stack.append((name, chain + [name]))

    descriptions = {rule: text for rule, text, _ in checks}
    for (rule, path), chain in sorted(breaches.items()):
        print(f"BREACH: {descriptions[rule]}: {' -> '.join(chain)}")
    print(f'check-layers: {len(roots)} files followed, {len(breaches)} breach(es)')
    return 1 if breaches else 0


if __name__ == '__main__':
    sys.exit(main())
