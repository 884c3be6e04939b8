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
// Python statement that tells the chosen row, named `chosen`.
inline QString radioListProgram(const QString& report)
{
    return QStringLiteral("import os, sys, termios, tty\n"
                          "rows = ['staging', 'production', 'local']\n"
                          "print('Pick a target:')\n"
                          "for i, row in enumerate(rows):\n    print(('\u25c9 ' if i == 0 else '\u25ef ') + row)\n"
                          "sys.stdout.flush()\n"
                          "fd = sys.stdin.fileno()\nsaved = termios.tcgetattr(fd)\ntty.setraw(fd)\n"
                          "keys = b''\n"
                          "while b'\\r' not in keys:\n    keys += os.read(fd, 64)\n"
                          "termios.tcsetattr(fd, termios.TCSADRAIN, saved)\n"
                          "at = keys.count(b'\\x1b[B') + keys.count(b'\\x1bOB') - keys.count(b'\\x1b[A') - keys.count(b'\\x1bOA')\n"
                          "chosen = rows[max(0, min(at, 2))]\n")
        + report + u'\n';
}

} // namespace velk::test
