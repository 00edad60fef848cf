"""The README's user sections as plain text for Notepad: one language's part up to the
next part, the Markdown marks taken out, paragraphs and list items wrapped at
a width where a Chinese character counts as two columns, code blocks indented as they
stand. Lines end in CR LF; the file starts with a UTF-8 byte order mark."""
import re
import unicodedata

WIDTH = 78

# Where each language's user part starts and where it ends: the next part's heading, or
# the end of the file (the user manuals come last, after the development part).
PARTS = {
    "zh": ("## 中文", "## English"),
    "en": ("## English", None),
}

# Never at the start of a line / never at the end of one.
NO_LINE_START = set("，。、：；！？）」』”’》〉】,.:;!?)]}")
NO_LINE_END = set("（「『“‘《〈【([{")


def columns(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


KEEP = "\ue000"  # a space inside a code span: a command is not broken across lines


def plain(text):
    """Inline Markdown to plain text: code spans and bold marks dropped."""
    text = re.sub(r"\*\*(.+?)\*\*", r"\1", text)
    return re.sub(r"`([^`]+)`", lambda m: m.group(1).replace(" ", KEEP), text)


def units(text):
    """Pieces a line may break between: words, single wide characters, spaces; a short
    quoted name (a button's or a column's) stays whole."""
    pieces = re.findall(r"“[^”]{1,12}”|" r" +|[^\s\u2e80-\u9fff\uff00-\uffef\u3000-\u303f“”‘’]+|.", text)
    joined = []
    for piece in pieces:
        if joined and piece[0] in NO_LINE_START and not joined[-1].isspace():
            joined[-1] += piece
        elif joined and joined[-1][-1] in NO_LINE_END and not piece.isspace():
            joined[-1] += piece
        else:
            joined.append(piece)
    return joined


def wrap(text, first, rest):
    """text in lines of at most WIDTH columns: the first line after `first`, the others
    after `rest` (a hanging indent). A piece longer than a line stands on its own."""
    lines, line, prefix = [], "", first
    for piece in units(text):
        if piece.isspace():
            if line:
                line += " "
            continue
        candidate = line + piece
        if line and columns(prefix + candidate.rstrip()) > WIDTH:
            lines.append(prefix + line.rstrip())
            line, prefix = piece, rest
        else:
            line = candidate
    if line:
        lines.append(prefix + line.rstrip())
    return lines


def part_of(readme, language):
    start, end = PARTS[language]
    lines = readme.splitlines()
    try:
        first = lines.index(start) + 1
        last = lines.index(end, first) if end else len(lines)
    except ValueError:
        raise SystemExit(f"README.md: no \"{start}\" part ending at \"{end}\"")
    return lines[first:last]


def to_text(readme, language, title):
    """The plain text of one language's user part, with title as its first line."""
    out = [title, "=" * columns(title)]
    paragraph, in_code = [], False

    def flush():
        if paragraph:
            item = paragraph[0].startswith("- ")
            body = " ".join(p.strip() for p in paragraph)
            if item:
                out.extend(wrap(plain(body[2:]), "- ", "  "))
            else:
                out.extend(wrap(plain(body), "", ""))
            paragraph.clear()

    for line in part_of(readme, language):
        if line.startswith("```"):
            flush()
            if not in_code and out[-1] != "":
                out.append("")
            in_code = not in_code
            if not in_code:
                out.append("")
            continue
        if in_code:
            out.append("    " + line)
            continue
        if line.startswith("#"):
            flush()
            heading = plain(line.lstrip("#").strip())
            if out[-1] != "":
                out.append("")
            out.extend([heading, "-" * columns(heading)])
            continue
        if not line.strip():
            flush()
            if out[-1] != "":
                out.append("")
            continue
        if line.startswith("- "):
            flush()
        elif paragraph and not paragraph[0].startswith("- "):
            # A line break inside a paragraph: the README keeps one sentence per line.
            flush()
        paragraph.append(line)
    flush()
    while out and out[-1] == "":
        out.pop()
    return "\ufeff" + "\r\n".join(out).replace(KEEP, " ") + "\r\n"
