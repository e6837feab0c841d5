#!/usr/bin/python3
# Reads and edits the running editor over the accessibility bus, the way a
# screen reader does. Run by screen_reader_reads_and_edits.sh, one step at a
# time, against the program with the given process id.
#
# Usage: atspi_probe.py PID STEP ARGUMENTS...
#   names                 the window's parts are there under their names
#   labels NAME...        labels with these exact names are there (waits)
#   type WINDOW TEXT      types TEXT with real key events at the start of the
#                         document: each key is one insertion at its offset,
#                         and the caret ends after the text
#   read TEXT LINE...     the document is TEXT (waits for it), the line at the
#                         caret is the first LINE and the lines below it the
#                         others
#   edit TEXT CHANGE...   makes each change through the editable text, each
#                         CHANGE insert:OFFSET:TEXT or delete:START:END; every
#                         one is announced as made, and TEXT is what is left
#   rows LIST ROW...      a list named LIST is there and its rows are the
#                         ROWs, in order (waits)
#   caret OFFSET          the editor's caret is at OFFSET (waits)
#   one-insert READY TEXT listens, then makes the file READY; whatever the
#                         caller does next must reach the editor as one
#                         announced insertion, of exactly TEXT, and no
#                         deletion
#   quiet-status WINDOW CHANGES KEY...
#                         presses the KEYs in WINDOW, which change the
#                         caret's place CHANGES times: the status line's
#                         labels announce a new name that many times at most
#                         (a key that changes nothing is not announced)
#   one-focus WINDOW KEY...
#                         presses the KEYs in WINDOW: after each, one part
#                         says it has the focus (a list with its current row,
#                         the tab bar with its current tab), it was the last
#                         announced, and a list is announced before its row
#   focus-heard WINDOW PART KEY...
#                         presses the KEYs in WINDOW: the focus was last
#                         announced on PART ("text 'mission.map'"), the
#                         only part that says it has it
#   part ROLE NAME        a program on the bus has a part of ROLE ("frame")
#                         named NAME (waits)
#
# Every difference ends the probe with status 1 and what it saw.

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WAIT = float(os.environ.get("E2E_WAIT", "15"))
# The text is named for its document, which the scenarios call mission.map.
EDITOR_NAME = os.environ.get("E2E_EDITOR_NAME", "mission.map")


class Failure(Exception):
    pass


def describe(obj):
    try:
        return f"{obj.getRoleName()} '{obj.name}'"
    except Exception as error:  # a part that went away while it was looked at
        return f"<gone: {error}>"


def states(obj):
    return sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())


def application(pid):
    """The program's accessible, once it has registered on the bus."""
    deadline = time.monotonic() + WAIT
    seen = []
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        seen = []
        for app in desktop:
            if app is None:
                continue
            try:
                app_pid = app.get_process_id()
            except Exception:
                continue
            seen.append(f"{app.name} ({app_pid})")
            if app_pid == pid:
                return app
        time.sleep(0.1)
    raise Failure(f"no application of process {pid} on the accessibility bus; there are: {seen}")


def walk(obj, depth=0):
    """Every part under obj with its depth; list rows are left out."""
    yield obj, depth
    if obj.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS):
        return
    for child in obj:
        if child is not None:
            yield from walk(child, depth + 1)


def tree(app):
    return list(walk(app))


def print_tree(parts):
    for obj, depth in parts:
        print("  " * depth + describe(obj), states(obj), file=sys.stderr)


def editor(app):
    found = [obj for obj, _ in walk(app)
             if obj.name == EDITOR_NAME and obj.getRole() == pyatspi.ROLE_TEXT]
    if len(found) != 1:
        raise Failure(f"{len(found)} text parts named '{EDITOR_NAME}', expected one")
    return found[0]


def labelled_by(obj):
    names = []
    for relation in obj.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def check_names(app):
    parts = tree(app)
    problems = []

    def having(role, name):
        return [obj for obj, _ in parts
                if obj.name == name and (role is None or obj.getRoleName() == role)]

    for role, name in [("text", EDITOR_NAME), ("list", "Folders"), ("list", "Files"),
                       ("tool bar", "Commands"), (None, "Templates"),
                       ("frame", "mission.map \u2014 JOV Mission Code Editor")]:
        if not having(role, name):
            problems.append(f"no {role or 'part'} named '{name}'")

    # A blank status panel has no name to say.
    blank = [obj for obj, _ in parts if obj.getRole() == pyatspi.ROLE_LABEL and obj.name == "Status"]
    if blank:
        problems.append("a blank label is named 'Status'")

    for prefix in ("Line", "Save path: "):
        if not [obj for obj, _ in parts
                if obj.getRole() == pyatspi.ROLE_LABEL and obj.name.startswith(prefix)]:
            problems.append(f"no label whose name starts with '{prefix}'")

    # A combo box is named by its current item; what it is for comes from the
    # label that names it.
    boxes = [obj for obj, _ in parts if obj.getRole() == pyatspi.ROLE_COMBO_BOX]
    for label in ("Drive", "Free structures"):
        if not [box for box in boxes if label in labelled_by(box)]:
            problems.append(f"no combo box labelled by '{label}' "
                            f"(boxes: {[(b.name, labelled_by(b)) for b in boxes]})")

    for text in having("text", EDITOR_NAME):
        for state in (pyatspi.STATE_EDITABLE, pyatspi.STATE_MULTI_LINE):
            if not text.getState().contains(state):
                problems.append(f"the editor is not {pyatspi.stateToString(state)}: {states(text)}")
        interfaces = text.get_interfaces()
        for interface in ("Text", "EditableText"):
            if interface not in interfaces:
                problems.append(f"the editor has no {interface} interface: {interfaces}")

    if problems:
        print("Found:", file=sys.stderr)
        print_tree(parts)
        raise Failure("; ".join(problems))


def check_labels(app, names):
    deadline = time.monotonic() + WAIT
    while True:
        present = {obj.name for obj, _ in walk(app) if obj.getRole() == pyatspi.ROLE_LABEL}
        missing = [name for name in names if name not in present]
        if not missing:
            return
        if time.monotonic() >= deadline:
            raise Failure(f"no label named {missing}; the labels are {sorted(present)}")
        time.sleep(0.1)


def check_rows(app, name, rows):
    deadline = time.monotonic() + WAIT
    while True:
        lists = [obj for obj, _ in walk(app)
                 if obj.name == name and obj.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX)]
        seen = [[child.name for child in found if child is not None] for found in lists]
        if [rows] == seen:
            return
        if time.monotonic() >= deadline:
            named = sorted(obj.name for obj, _ in walk(app)
                           if obj.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX))
            raise Failure(f"lists named '{name}' hold {seen}, expected {rows}; the lists are {named}")
        time.sleep(0.1)


def check_caret(app, offset):
    text = editor(app).queryText()
    deadline = time.monotonic() + WAIT
    while text.caretOffset != offset:
        if time.monotonic() >= deadline:
            raise Failure(f"caret at {text.caretOffset}, expected {offset}")
        time.sleep(0.1)


class Events:
    """Text changes and caret moves of the editor, as a screen reader hears them."""

    KINDS = {
        "object:text-changed:insert": "insert",
        "object:text-changed:delete": "delete",
        "object:text-caret-moved": "caret",
    }

    def __init__(self, source):
        self.source = source
        self.seen = []
        pyatspi.Registry.registerEventListener(self.heard, *self.KINDS)

    def heard(self, event):
        if event.source is None or event.source.path != self.source.path:
            return
        kind = self.KINDS.get(str(event.type))
        if kind == "caret":
            self.seen.append(("caret", event.detail1))
        elif kind:
            self.seen.append((kind, event.detail1, event.detail2, event.any_data))

    def of(self, kind):
        return [e for e in self.seen if e[0] == kind]

    def wait(self, done, what, seconds=WAIT):
        """Dispatches what arrives until done() holds."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if done():
                return
            if time.monotonic() >= deadline:
                raise Failure(f"{what} within {seconds:g} s; events: {self.seen}")
            time.sleep(0.02)

    def listened(self, text, offset):
        """Moves the caret to offset once the program sends events to this
        listener. It learns of a new listener from the registry, some time
        after the listener is registered, so the caret goes back and forth
        until a move is heard."""
        deadline = time.monotonic() + WAIT
        moves = [offset + 1, offset] if offset < text.characterCount else [offset - 1, offset]
        while True:
            text.setCaretOffset(moves[0])
            try:
                self.wait(lambda: ("caret", moves[0]) in self.seen, "", 0.5)
                break
            except Failure:
                if time.monotonic() >= deadline:
                    raise Failure(f"no caret move announced within {WAIT:g} s") from None
                moves.reverse()
        if moves[0] != offset:
            text.setCaretOffset(offset)
            self.wait(lambda: ("caret", offset) in self.seen, f"no caret move to {offset} announced")
        self.seen.clear()

    def settle(self, seconds=0.3):
        """Whatever else arrives soon after: an event too many is a fault."""
        end = time.monotonic() + seconds
        self.wait(lambda: time.monotonic() >= end, "")


def whole_text(text):
    return text.getText(0, -1)


def type_at_start(app, window, typed):
    target = editor(app)
    text = target.queryText()
    events = Events(target)
    events.listened(text, 0)
    before = whole_text(text)

    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=WAIT)
    subprocess.run(["xdotool", "type", "--delay", "30", "--", typed], check=True, timeout=WAIT)

    def inserted():
        return "".join(e[3] for e in events.of("insert"))

    events.wait(lambda: len(inserted()) >= len(typed)
                and events.of("caret") and events.of("caret")[-1] == ("caret", len(typed)),
                f"'{typed}' was not announced as typed")
    events.settle()

    expected = [("insert", i, 1, ch) for i, ch in enumerate(typed)]
    if events.of("insert") != expected:
        raise Failure(f"insertions {events.of('insert')}, expected {expected}")
    if events.of("delete"):
        raise Failure(f"deletions while typing: {events.of('delete')}")
    carets = [e[1] for e in events.of("caret")]
    if carets != sorted(carets) or carets[-1] != len(typed):
        raise Failure(f"caret moves {carets} while typing '{typed}'")
    if text.caretOffset != len(typed):
        raise Failure(f"caret at {text.caretOffset} after typing, expected {len(typed)}")
    if whole_text(text) != typed + before:
        raise Failure(f"text {whole_text(text)!r} after typing, expected {typed + before!r}")


def read(app, expected, lines):
    text = editor(app).queryText()
    deadline = time.monotonic() + WAIT
    while whole_text(text) != expected:
        if time.monotonic() >= deadline:
            raise Failure(f"text {whole_text(text)!r}, expected {expected!r}")
        time.sleep(0.1)
    if text.characterCount != len(expected):
        raise Failure(f"{text.characterCount} characters, expected {len(expected)}")
    # Line by line from the caret's down, as with the arrow key.
    caret = text.caretOffset
    start = expected.rfind("\n", 0, caret) + 1
    for number, line in enumerate(lines):
        if number == 0:
            got = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
        else:
            got = text.getTextAfterOffset(start - 1, pyatspi.TEXT_BOUNDARY_LINE_START)
        want = [line, start, start + len(line)]
        if list(got) != want or expected[start:start + len(line)] != line:
            raise Failure(f"line {number} from the caret ({caret}): {list(got)}, expected {want}")
        start += len(line)
    # Ranges that start and end inside lines, across the breaks between them.
    for first, last in ((1, len(expected) - 1), (start - 2, start + 2), (caret, len(expected))):
        got = text.getText(first, last)
        if got != expected[first:last]:
            raise Failure(f"text from {first} to {last}: {got!r}, expected {expected[first:last]!r}")


def edit(app, expected, changes):
    target = editor(app)
    text = target.queryText()
    editable = target.queryEditableText()
    events = Events(target)
    events.listened(text, 0)
    model = whole_text(text)
    for change in changes:
        kind, first, rest = change.split(":", 2)
        first = int(first)
        events.seen.clear()
        if kind == "insert":
            done = editable.insertText(first, rest, len(rest))
            announced = ("insert", first, len(rest), rest)
            model = model[:first] + rest + model[first:]
        elif kind == "delete":
            last = int(rest)
            done = editable.deleteText(first, last)
            announced = ("delete", first, last - first, model[first:last])
            model = model[:first] + model[last:]
        else:
            raise Failure(f"unknown change '{change}'")
        if not done:
            raise Failure(f"'{change}' was refused")
        events.wait(lambda: announced in events.seen, f"'{change}' was not announced as {announced}")
        events.settle()
        changed = [e for e in events.seen if e[0] != "caret"]
        if changed != [announced]:
            raise Failure(f"'{change}' was announced as {changed}, expected {[announced]}")
        if whole_text(text) != model:
            raise Failure(f"after '{change}' the text is {whole_text(text)!r}, expected {model!r}")
    if model != expected:
        raise Failure(f"the changes left {model!r}, expected {expected!r}")


def press(window, keys, between=lambda: time.sleep(0.15)):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=WAIT)
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True, timeout=WAIT)
        between()


def one_insert(app, ready, expected):
    target = editor(app)
    text = target.queryText()
    events = Events(target)
    events.listened(text, text.caretOffset)
    open(ready, "w").close()
    events.wait(lambda: events.of("insert"), "no insertion announced")
    events.settle(1.0)
    inserts, deletes = events.of("insert"), events.of("delete")
    if len(inserts) != 1 or inserts[0][3] != expected or deletes:
        raise Failure(f"announced insertions {inserts} and deletions {deletes}, "
                      f"expected one insertion of {expected!r}")


def quiet_status(app, window, changes, keys):
    target = editor(app)
    # The caret's moves tell that the program sends events to this listener.
    Events(target).listened(target.queryText(), 0)
    heard_from = []

    def heard(event):
        source = event.source
        if source is not None and source.getRole() == pyatspi.ROLE_LABEL:
            heard_from.append(source.path)

    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
    # The status line follows the caret at the next key or click, as the
    # design has it: a key that moves nothing lets it catch up with the moves
    # above before the keys are counted.
    press(window, ["shift"], lambda: dispatch(0.6))
    heard_from.clear()
    # Each key's announcements are heard before the next key.
    press(window, keys, lambda: dispatch(0.2))
    dispatch(0.4)
    if not heard_from or len(heard_from) > changes:
        raise Failure(f"the status line announced {len(heard_from)} new names for {keys}, "
                      f"which change the caret's place {changes} times")


def everything(obj, rows=200):
    """Every part under obj, the first rows of lists included."""
    yield obj
    try:
        count = obj.childCount
    except Exception:  # a part that went away while it was looked at
        return
    for i in range(min(count, rows)):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from everything(child, rows)


def focused_parts(app):
    found = []
    for obj in everything(app):
        try:
            if obj.getState().contains(pyatspi.STATE_FOCUSED):
                found.append(obj)
        except Exception:
            pass
    return found


def dispatch(seconds):
    """Lets the listeners hear the program for that long."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


class FocusEvents:
    """The parts announced as taking the focus, in order."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self.listener, "object:state-changed:focused")

    def listener(self, event):
        if event.detail1 == 1 and event.source is not None:
            self.heard.append(event.source)


CONTAINERS = (pyatspi.ROLE_LIST, pyatspi.ROLE_PAGE_TAB_LIST)


def one_focus(app, window, keys):
    focus = FocusEvents()
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=WAIT)
    for key in keys:
        focus.heard.clear()
        subprocess.run(["xdotool", "key", key], check=True, timeout=WAIT)
        dispatch(0.5)
        parts = focused_parts(app)
        said = [describe(p) for p in parts]
        # One part has the focus; a list has it with its current row, the
        # tab bar with its current tab.
        if not (len(parts) == 1 or (len(parts) == 2 and parts[0].getRole() in CONTAINERS
                                    and parts[1].parent == parts[0])):
            raise Failure(f"after {key} these parts say they have the focus: {said}")
        if not focus.heard or focus.heard[-1] != parts[-1]:
            raise Failure(f"after {key} the focus is on {said}, but the last announced was "
                          f"{[describe(p) for p in focus.heard]}")
        # Entering a list tells the list, then its row.
        last = {part: i for i, part in enumerate(focus.heard)}
        if len(parts) == 2 and parts[0] in last and last[parts[0]] > last[parts[1]]:
            raise Failure(f"after {key} the row was announced before its list: "
                          f"{[describe(p) for p in focus.heard]}")
        print(f"{key}: {said}", file=sys.stderr)


def focus_heard(app, window, expected, keys):
    focus = FocusEvents()
    press(window, keys, lambda: dispatch(0.3))
    dispatch(0.5)
    heard = [describe(p) for p in focus.heard]
    if not heard or heard[-1] != expected:
        raise Failure(f"after {keys} the focus was announced on {heard}, expected last {expected}")
    parts = [describe(p) for p in focused_parts(app)]
    if parts != [expected]:
        raise Failure(f"after {keys} these parts say they have the focus: {parts}")


def part_named(role, name):
    """Some program on the bus has a part of this role and name (waits)."""
    deadline = time.monotonic() + WAIT
    seen = []
    while time.monotonic() < deadline:
        seen = []
        for app in pyatspi.Registry.getDesktop(0):
            if app is None:
                continue
            for obj, _ in walk(app):
                try:
                    if obj.getRoleName() == role:
                        seen.append(obj.name)
                        if obj.name == name:
                            return
                except Exception:
                    pass
        time.sleep(0.2)
    raise Failure(f"no {role} named {name!r}; the {role}s are named {seen}")


def main(argv):
    if len(argv) < 3:
        raise Failure(f"usage: {argv[0]} PID STEP ARGUMENTS...")
    app = application(int(argv[1]))
    step, args = argv[2], argv[3:]
    if step == "names" and not args:
        check_names(app)
    elif step == "labels" and args:
        check_labels(app, args)
    elif step == "type" and len(args) == 2:
        type_at_start(app, *args)
    elif step == "read" and len(args) >= 2:
        read(app, args[0], args[1:])
    elif step == "rows" and args:
        check_rows(app, args[0], args[1:])
    elif step == "caret" and len(args) == 1:
        check_caret(app, int(args[0]))
    elif step == "edit" and args:
        edit(app, args[0], args[1:])
    elif step == "one-insert" and len(args) == 2:
        one_insert(app, args[0], args[1])
    elif step == "quiet-status" and len(args) >= 3:
        quiet_status(app, args[0], int(args[1]), args[2:])
    elif step == "one-focus" and len(args) >= 2:
        one_focus(app, args[0], args[1:])
    elif step == "focus-heard" and len(args) >= 3:
        focus_heard(app, args[0], args[1], args[2:])
    elif step == "part" and len(args) == 2:
        part_named(*args)
    else:
        raise Failure(f"unknown step: {argv[2:]}")


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
