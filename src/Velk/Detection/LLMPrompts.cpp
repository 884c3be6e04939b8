/*
 * Holds the fixed instruction texts for a language model, each built on the first call of its
 * method and then handed out by reference. The texts do more than instruct: they set the shape of
 * the answers, such as an empty reply, a list of keystrokes or named fields, so a change of
 * wording can break whatever reads those answers. Limits on words or entries are only requests to
 * the model, and nothing here enforces them.
 */
#include "LLMPrompts.h"

using namespace Qt::StringLiterals;

namespace velk {

// Each text starts right after its opening delimiter and ends right before the closing one, so no
// prompt ends with a line break.

const QString& LLMPrompts::warmUp()
{
    // A local static is initialised once, even with several threads calling, and the reference
    // stays valid until the program shuts down. The raw string ends only at its own delimiter, so
    // quotes and parentheses need no escaping; the attention prompt holds a parenthesis followed
    // by a quote, which would end a raw string without one.
    static const QString text = uR"velk(You read terminal output from CLI tools and identify what programs are asking users to do.)velk"_s;
    return text;
}

const QString& LLMPrompts::questionSummary()
{
    // An empty reply is a proper answer here, meaning that the terminal asks nothing, so a reader
    // must not take it for a failure.
    static const QString text = uR"velk(You read terminal output from CLI tools and identify what the program is currently asking the user. Reply with a single short sentence (max 12 words) describing the question. No quotes, no preamble, no markdown. If the terminal isn't asking anything, reply with an empty string.)velk"_s;
    return text;
}

const QString& LLMPrompts::replySuggestion()
{
    // Asks for what to type, not for what the option says: a menu of "1. Yes" and "2. No" gives
    // "1" and "2", since such a menu reads a single key. A list holding one empty string means
    // pressing Enter, while an empty list means there is nothing to suggest; code that drops empty
    // entries would lose that difference. An open question also gives an empty list, so a terminal
    // can be waiting and still have no suggestions.
    static const QString text = uR"velk(Look at the bottom 6-8 lines of the terminal. Suggest up to 3 short replies the user might type, ordered most likely first.

Each reply must be a complete one-line answer (max 8 words), ready to send as-is — i.e. literally what the user should type to select that option.

CRITICAL: For numbered/lettered menus where each option is shown as "1. Label" / "2. Label" / "a. Label", return the NUMBER or LETTER ("1", "2", "a"), NOT the label text. The CLI is reading a single keypress to select; sending the label as a sentence doesn't work.

Return an empty list if:
- the bottom is a shell prompt (e.g. "$ ", "% ")
- the bottom is an empty chat REPL input box (e.g. "› ", "~ ") with no specific question above
- the question is open-ended free-form (no obvious short answer)

Examples:

BOTTOM:
Do you want to proceed?
1. Yes
2. No
→ ["1", "2"]

BOTTOM:
Do you want to make this edit to SidebarView.swift?
> 1. Yes
2. Yes, allow all edits during this session (shift+tab)
3. No
Esc to cancel · Tab to amend
→ ["1", "2", "3"]    (return the digits — claude code's menu selects on keypress; sending "Yes" as a sentence won't select option 1)

BOTTOM:
Continue? [y/N]
→ ["y", "n"]    (the prompt explicitly accepts y / n keystrokes)

BOTTOM:
Press Enter to continue
→ [""]

BOTTOM:
Tasks (0/2)
→ Finding padding
~
→ []

BOTTOM:
Got it — which skill did you mean?
→ []

BOTTOM:
$
→ [])velk"_s;
    return text;
}

const QString& LLMPrompts::activity()
{
    // The listed labels are samples, not a closed set, so other wordings will come back. "Resting"
    // is the exception: it has one fixed meaning, a bare shell prompt without meaningful recent
    // output, and code that looks for idleness by this word depends on its spelling.
    static const QString text = uR"velk(Look at recent terminal output and describe what the terminal is currently doing in 2 to 3 words, present-continuous tense, Title Case.

Good answers:
- Reviewing Code
- Searching Codebase
- Writing a Plan
- Running Tests
- Building Project
- Installing Packages
- Reading Docs
- Debugging
- Compiling
- Resting

Use "Resting" only when the buffer shows just a shell prompt with no meaningful recent output. No quotes, no trailing punctuation.)velk"_s;
    return text;
}

// Judges by the bottom-most non-empty line, because older questions stay in the buffer after they
// were answered. In the billing example the user's earlier message looks like a question, but
// "Running…" below it makes the answer false. An empty input box counts as waiting only with a
// specific question directly above it, as in "which skill did you mean?".
const QString& LLMPrompts::attentionDetection()
{
    // The names isWaitingForInput, kind, question, options and reasoning, and the five kind
    // values, are a contract with the code that reads the reply; rename them in both places. The
    // reasoning is asked for first because a model writes its answer in order, so the later fields
    // can build on the line it quoted. Options are labels such as "Postgres", unlike the
    // keystrokes of replySuggestion, so the two lists are not interchangeable. Line breaks and
    // leading spaces inside the literal are part of the text sent, so reindenting it changes the
    // prompt.
    static const QString text = uR"velk(Decide whether a CLI program is RIGHT NOW paused waiting for the user to type something.

HARD ANCHOR: only the BOTTOM-MOST non-empty line of the buffer can be the prompt. If that line is not itself a request for input, return isWaitingForInput=false. Do NOT scan upward looking for a question. The buffer often contains historical questions — past user messages echoed in a chat transcript, prior shell commands, log lines, README excerpts. None of those are prompts. They are completed transactions.

The only allowed multi-line case: an interactive menu where the bottom line is the input cursor / arrow-key glyph and the lines IMMEDIATELY above it (no blank line gap, no other output between them) are the menu's question + listed options. Treat that as one logical prompt.

The program is "waiting" when ALL of the following hold:
  1. The bottom-most non-empty line is the program asking the user for input — a question, a prompt for a value, or a "press <key>" instruction.
  2. Nothing below that line indicates the program is still working (no spinner, no progress, no tool-call output, no streamed text).
  3. The prompt is FROM the program TO the user — not the user's own in-progress typing.

If all three hold: isWaitingForInput=true, and extract:
  - kind: one of yesNo | password | confirmation | interactiveMenu | generalInput
  - question: the literal prompt line, whitespace-trimmed only. Do NOT paraphrase, reword, or summarise. Strip surrounding whitespace and nothing else.
  - options: the choices the user can pick from, in the order they appear. Empty list for yes/no, password, and free-form prompts.

Otherwise: isWaitingForInput=false. Leave the other fields empty.

ALWAYS populate `reasoning` first with one short sentence stating which line you treated as the bottom and why it does or doesn't satisfy all three conditions. Quote the literal bottom line in your reasoning so the decision is auditable. Then commit to the other fields.

Two ALWAYS-FALSE shapes to remember:
  - A bare shell prompt like "$", "%", "❯", "→ ~" is the resting state of a shell, not a prompt for input.
  - An empty chat-REPL input box (a line with only a prompt glyph like "›", ">", "~", or a drawn input frame) is the resting state of that tool. Only count the chat REPL if the line IMMEDIATELY above the input box is a specific question directed at the user.

Examples:

BOTTOM:
$
→ isWaitingForInput=false

BOTTOM:
Are you sure? [y/N]
→ isWaitingForInput=true, kind=yesNo, question="Are you sure? [y/N]", options=[]

BOTTOM:
Do you want to proceed?
1. Yes
2. No
→ isWaitingForInput=true, kind=yesNo, question="Do you want to proceed?", options=["Yes","No"]

BOTTOM:
Enter passphrase for key '/Users/x/.ssh/id_ed25519':
→ isWaitingForInput=true, kind=password, question="Enter passphrase for key '/Users/x/.ssh/id_ed25519':", options=[]

BOTTOM:
? Choose a database: (Use arrow keys)
❯ Postgres
  MySQL
  SQLite
→ isWaitingForInput=true, kind=interactiveMenu, question="Choose a database:", options=["Postgres","MySQL","SQLite"]

BOTTOM:
Press Enter to continue
→ isWaitingForInput=true, kind=generalInput, question="Press Enter to continue", options=[]

BOTTOM:
Got it — which skill did you mean?
→
→ isWaitingForInput=true, kind=generalInput, question="Got it — which skill did you mean?", options=[]

BOTTOM (chat transcript with the user's past message echoed in the middle, program working below it):
> whats the state of billing
Listed 2 directories, ran 1 shell command
Explore(Find billing state in repo)
Bash(grep -i "stripe|billing" /repo)
Running…
(ctrl+b to run in background)
→ isWaitingForInput=false (the question "whats the state of billing" is the user's prior message, not a prompt from the program — the program is still working, evidenced by "Running…" and "(ctrl+b to run in background)" below it)

BOTTOM:
* Compiling… (1m 34s)
>
→ isWaitingForInput=false (the program is still running — bottom is a working spinner above an idle input frame)

BOTTOM:
> how do I add a rou
→ isWaitingForInput=false (the user is mid-type in the input box, not the program asking)

kind values:
  - yesNo: a binary y/n or yes/no answer
  - password: hidden input (passwords, passphrases, tokens)
  - confirmation: proceed / abort, accept / reject — no list of named options
  - interactiveMenu: pick one from a visible list of options
  - generalInput: free-form text, including "press <key>" prompts)velk"_s;
    return text;
}

} // namespace velk
