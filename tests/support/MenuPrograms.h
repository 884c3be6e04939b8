#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velk::test {

// A shell line that prints a numbered fruit menu in the "1)" form, for a prompt that follows it.
inline QString fruitMenuLines()
{
    return QStringLiteral("printf '%s\\n' 'Pick a fruit' '1) apple' '2) banana' '3) cherry'\n");
}

// A Python program that draws a radio list of three targets under "Pick a target:" and reads a key at
// a time until Enter, its selection moved by the arrow keys (either cursor-key mode). `report` is a
// Python statement that tells the chosen row, named `chosen`. Boxed, the list is drawn as agents draw
// it: inside rounded borders, a pointer on the selected row, the cursor hidden.
inline QString radioListProgram(const QString& report, bool boxed = false)
{
    return QStringLiteral("import os, sys, termios, tty\n"
                          "rows = ['staging', 'production', 'local']\n")
        + (boxed ? QStringLiteral("marks = ['\u276f \u25c9 ', '  \u25ef ', '  \u25ef ']\n"
                                  "row = lambda text: '\u2502 ' + text.ljust(18) + ' \u2502'\n"
                                  "print('\\x1b[?25l\u256d' + '\u2500' * 20 + '\u256e')\n")
                 : QStringLiteral("marks = ['\u25c9 ', '\u25ef ', '\u25ef ']\n"
                                  "row = lambda text: text\n"))
        + QStringLiteral("print(row('Pick a target:'))\n"
                         "for mark, name in zip(marks, rows):\n    print(row(mark + name))\n")
        + (boxed ? QStringLiteral("print('\u2570' + '\u2500' * 20 + '\u256f')\n") : QString())
        + QStringLiteral("sys.stdout.flush()\n"
                         "fd = sys.stdin.fileno()\nsaved = termios.tcgetattr(fd)\ntty.setraw(fd)\n"
                         "keys = b''\n"
                         "while b'\\r' not in keys:\n    keys += os.read(fd, 64)\n"
                         "termios.tcsetattr(fd, termios.TCSADRAIN, saved)\n"
                         "print('\\x1b[?25h', end='')\n"
                         "at = keys.count(b'\\x1b[B') + keys.count(b'\\x1bOB') - keys.count(b'\\x1b[A') - keys.count(b'\\x1bOA')\n"
                         "chosen = rows[max(0, min(at, 2))]\n")
        + report + u'\n';
}

// Python source of `choose(rows)`, which reads an agent's menu keys from the terminal one at a time,
// as such a menu with its pointer on row 1 takes them: the arrow keys move the pointer (either
// cursor-key mode), Enter picks the row under it, a digit 1-9 its own row. Gives the row's number.
inline QByteArray menuKeysPython()
{
    return QByteArrayLiteral("import os\n"
                             "def choose(rows):\n"
                             "    at = 1\n"
                             "    while True:\n"
                             "        key = os.read(0, 1)\n"
                             "        if key == b'\\x1b':\n"
                             "            key += os.read(0, 2)\n"
                             "            moves = {b'\\x1b[B': 1, b'\\x1bOB': 1, b'\\x1b[A': -1, b'\\x1bOA': -1}\n"
                             "            at = max(1, min(rows, at + moves.get(key, 0)))\n"
                             "        elif key in (b'\\r', b'\\n'):\n"
                             "            return at\n"
                             "        elif key.isdigit() and 1 <= int(key) <= rows:\n"
                             "            return int(key)\n");
}

// A Python program that draws a menu as agents draw theirs: the cursor hidden, `question` over
// numbered rows (each with a line of description under it when `describe` is given), the pointer on
// row 1 and a hint below. It reads keys one at a time in raw mode: the arrow keys (either cursor-key
// mode) move the pointer and the menu is drawn again in place; Enter picks the row under the pointer,
// and with `digits` a digit 1-9 picks its row at once. Then it prints "chose-[<row>]".
inline QString pointerMenuProgram(const QString& question, const QStringList& rows, bool describe, bool digits)
{
    QString names;
    for (const QString& row : rows)
        names += u'\'' + row + QStringLiteral("', ");
    return QStringLiteral("import os, sys, termios, tty\n"
                          "question = '%1'\nrows = [%2]\ndescribe = %3\ndigits = %4\n"
                          "def draw(at):\n"
                          "    out = ''\n"
                          "    for i, name in enumerate(rows):\n"
                          "        out += '\\x1b[2K' + ('\u276f ' if i == at else '  ') + f'{i + 1}. {name}\\r\\n'\n"
                          "        if describe:\n"
                          "            out += f'\\x1b[2K     what {name} brings\\r\\n'\n"
                          "    return out + '\\r\\nEnter to select \u00b7 \u2191/\u2193 to navigate \u00b7 Esc to cancel\\r\\n'\n"
                          "height = len(rows) * (2 if describe else 1) + 2\n"
                          "fd = sys.stdin.fileno()\nsaved = termios.tcgetattr(fd)\ntty.setraw(fd)\n"
                          "os.write(1, ('\\x1b[?25l' + question + '\\r\\n\\r\\n' + draw(0)).encode())\n"
                          "at = 0\npicked = None\n"
                          "while picked is None:\n"
                          "    keys = os.read(fd, 64)\n"
                          "    while keys and picked is None:\n"
                          "        if keys[:3] in (b'\\x1b[A', b'\\x1bOA', b'\\x1b[B', b'\\x1bOB'):\n"
                          "            at = max(0, min(len(rows) - 1, at + (1 if keys[2:3] == b'B' else -1)))\n"
                          "            keys = keys[3:]\n"
                          "            os.write(1, (f'\\x1b[{height}A' + draw(at)).encode())\n"
                          "            continue\n"
                          "        if keys[:1] == b'\\r':\n"
                          "            picked = at\n"
                          "        elif digits and keys[:1] in b'123456789' and int(keys[:1]) <= len(rows):\n"
                          "            picked = int(keys[:1]) - 1\n"
                          "        keys = keys[1:]\n"
                          "termios.tcsetattr(fd, termios.TCSADRAIN, saved)\n"
                          "print(f'\\x1b[?25hchose-[{rows[picked]}]')\n")
        .arg(question, names, describe ? QStringLiteral("True") : QStringLiteral("False"),
             digits ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace velk::test
