#!/usr/bin/env python3
"""Writes an HTML page of Windows-1251 text of about SIZE bytes, the same for every run:
paragraphs, tables, lists, comments and headings with CR LF lines.

    bench/html_rtf_page.py SIZE OUT
"""
import random
import sys

random.seed(1)
RUSSIAN = [bytes(random.randint(0xC0, 0xFF) for _ in range(random.randint(2, 9))) for _ in range(300)]
ENGLISH = [b'the', b'page', b'editor', b'text', b'colour', b'table', b'value', b'link', b'menu', b'item']


def paragraph():
    words = []
    for _ in range(random.randint(8, 30)):
        word = random.choice(RUSSIAN) if random.random() < 0.6 else random.choice(ENGLISH)
        if random.random() < 0.05:
            word += b' &amp;'
        if random.random() < 0.05:
            word = b'<b>' + word + b'</b>'
        if random.random() < 0.03:
            word = (b'<a href="http://example.org/' + random.choice(ENGLISH) + b'.html" title="' +
                    random.choice(RUSSIAN) + b'">' + word + b'</a>')
        words.append(word)
    return b' '.join(words)


def block():
    kind = random.random()
    if kind < 0.5:
        return b'<p class="text">' + paragraph() + b'</p>\r\n'
    if kind < 0.7:
        rows = b''.join(b'<tr><td align=left>' + paragraph()[:60] + b'</td><td width="50%">' +
                        paragraph()[:40] + b'</td></tr>\r\n' for _ in range(3))
        return b'<table border=0 cellpadding=2>\r\n' + rows + b'</table>\r\n'
    if kind < 0.8:
        return b'<!-- ' + paragraph()[:50] + b' -->\r\n'
    if kind < 0.9:
        items = b''.join(b'  <li><a href="page' + str(i).encode() + b'.html">' + paragraph()[:30] +
                         b'</a></li>\r\n' for i in range(4))
        return b'<ul>\r\n' + items + b'</ul>\r\n'
    return b'<h2>' + paragraph()[:40] + b'</h2>\r\n<br>\r\n'


HEAD = (b'<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">\r\n<html>\r\n<head>\r\n'
        b'<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">\r\n'
        b'<title>\xd1\xf2\xf0\xe0\xed\xe8\xf6\xe0</title>\r\n<style type="text/css">\r\n'
        b'body { font-family: Verdana; } td { padding: 2px }\r\n</style>\r\n</head>\r\n'
        b'<body bgcolor=#FFFFFF>\r\n')


def main():
    size, out = int(sys.argv[1]), sys.argv[2]
    page = bytearray(HEAD)
    while len(page) < size - 20:
        page += block()
    page = bytes(page[:size - 20])
    page = page[:page.rfind(b'\r\n') + 2] + b'</body></html>\r\n'
    with open(out, 'wb') as f:
        f.write(page)


main()
