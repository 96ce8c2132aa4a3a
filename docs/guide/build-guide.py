#!/usr/bin/env python3
"""Builds the operator's guide: one HTML file from the Markdown pages of docs/guide/.

    build-guide.py <guide folder> <ResultCodes.inc> <output.html>

The pages come in the order in which index.md links them. Links between pages become
links within the one file, pictures (pictures/<name>.png, copies of the window tests'
screenshots) are embedded, so the file needs nothing beside it. The line
"<!-- result-codes -->" becomes the table of result codes, read from the program's own
table. A picture that is missing stops the build.
"""
import base64
import html
import os
import re
import sys

import markdown

PAGE_LINK = re.compile(r'\]\(([\w-]+)\.md\)')
PICTURE = re.compile(r'!\[([^\]]*)\]\((pictures/[\w.-]+\.png)\)')
RESULT_CODE = re.compile(r'^RESULT_CODE\((\d+), L"((?:[^"\\]|\\.)*)"\)$')
UNKNOWN_CODE_TEXT = 'Неизвестный код ошибки'

STYLE = """
body { font-family: Tahoma, Verdana, sans-serif; max-width: 52em; margin: 1em auto; padding: 0 1em; line-height: 1.45; }
section { border-top: 1px solid #bbb; margin-top: 2em; }
img { display: block; margin: 0.8em 0; border: 1px solid #ccc; max-width: 100%; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f3f3f3; }
pre { padding: 0.5em; overflow-x: auto; }
"""


def fail(message):
    sys.stderr.write('build-guide: %s\n' % message)
    sys.exit(1)


def result_code_rows(inc_path):
    rows = []
    with open(inc_path, encoding='utf-8') as inc:
        for line in inc:
            line = line.strip()
            if not line or line.startswith('//'):
                continue
            match = RESULT_CODE.match(line)
            if not match:
                fail('%s: not a RESULT_CODE line: %s' % (inc_path, line))
            rows.append((match.group(1), match.group(2)))
    if not rows:
        fail('%s holds no result codes' % inc_path)
    return rows


def result_code_table(rows):
    lines = ['<table id="result-codes">', '<tr><th>Код</th><th>Текст в отчете</th></tr>']
    for code, text in rows + [('любой другой', UNKNOWN_CODE_TEXT)]:
        lines.append('<tr><td>%s</td><td>%s</td></tr>' % (html.escape(code), html.escape(text)))
    lines.append('</table>')
    return '\n'.join(lines)


def embed_pictures(text, folder, page):
    def embed(match):
        path = os.path.join(folder, match.group(2))
        if not os.path.isfile(path):
            fail('%s names %s, which does not exist' % (page, match.group(2)))
        with open(path, 'rb') as picture:
            data = base64.b64encode(picture.read()).decode('ascii')
        return '<img alt="%s" src="data:image/png;base64,%s">' % (html.escape(match.group(1)), data)
    return PICTURE.sub(embed, text)


def main():
    if len(sys.argv) != 4:
        fail('usage: build-guide.py <guide folder> <ResultCodes.inc> <output.html>')
    folder, inc_path, output = sys.argv[1:]
    with open(os.path.join(folder, 'index.md'), encoding='utf-8') as index_file:
        index = index_file.read()
    pages = ['index'] + [name for name in PAGE_LINK.findall(index) if name != 'index']
    table = result_code_table(result_code_rows(inc_path))

    sections = []
    title = None
    for name in pages:
        path = os.path.join(folder, name + '.md')
        if not os.path.isfile(path):
            fail('index.md links %s.md, which does not exist' % name)
        with open(path, encoding='utf-8') as page_file:
            text = page_file.read()
        if title is None:
            title = text.splitlines()[0].lstrip('# ').strip()
        text = text.replace('<!-- result-codes -->', table)
        text = PAGE_LINK.sub(lambda m: '](#%s)' % m.group(1), text)
        text = embed_pictures(text, folder, name + '.md')
        body = markdown.markdown(text, extensions=['tables', 'fenced_code', 'sane_lists'])
        sections.append('<section id="%s">\n%s\n</section>' % (name, body))

    document = ('<!DOCTYPE html>\n<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
                '<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n%s\n</body>\n</html>\n'
                % (html.escape(title), STYLE, '\n'.join(sections)))
    temporary = output + '.tmp'
    with open(temporary, 'w', encoding='utf-8', newline='\n') as out:
        out.write(document)
    os.replace(temporary, output)


if __name__ == '__main__':
    main()
