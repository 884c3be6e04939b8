#pragma once

#include <QString>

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

} // namespace velk::test
