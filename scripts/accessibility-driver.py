#!/usr/bin/python3
"""Drives a running Velmora through its accessibility tree, as a screen-reader user would,
and checks what it tells screen readers: a chat answer told once as a notification when its
text is complete (before the memory's update), no caret events while it streams, focus that
stays on the answer (Alt+Up) when the turn ends, the answer shown as text; or, with
--translator, a translation told as a notification. With --long the question asks for a long
answer, and the waits allow for it streaming on one processor. With --readback two calendar
questions are answered (from the calendar the caller wrote, without the model), and the
earlier answer is read again: Shift+Tab back from the newest answer, the arrow keys line by
line, Alt+Down back to the input, then Ctrl+Tab to the next pages; the report holds the lines
and when they were read, for the caller to find in Orca's log. With --typed the two calendar
questions are typed with xdotool at 25 characters a second, as a fast typist or a text
expander does. Before each next question the driver waits for Orca to speak the answer (its
log beside the report), as a listening user does.

With --attach FOLDER NAME,NAME,… the files are chosen by the keyboard in the file dialog, and
the notice of the files that came and those refused is to be spoken; with --splash a calendar
question is typed while the splash shows, and its answer is to be spoken.

Usage: accessibility-driver.py [--translator] [--long] [--readback] [--typed] [--splash]
       [--attach FOLDER NAMES] LANG REPORT.json
Keys go to the X display as key codes of Xvfb's standard keyboard. Exit 0 when every check
holds, 1 otherwise; the report holds the times and what was found."""

import datetime
import json
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

KEY_ALT, KEY_UP, KEY_RETURN, KEY_TAB = 64, 111, 36, 23
KEY_DOWN, KEY_SHIFT, KEY_CONTROL = 116, 50, 37

TEXTS = {
    "de": {"field": "Nachricht schreiben …", "question": "Schreib ein Gedicht über den Winter.",
           "long question": "Schreib ein langes Gedicht über den Winter, mit zwanzig Strophen.",
           "updating": "Kontext wird aktualisiert …", "typed": "Oder hier tippen …",
           "translator": "Übersetzer", "author": "Velmora",
           "agenda today": "Was steht heute in meinem Kalender?", "agenda tomorrow": "Was steht morgen in meinem Kalender?",
           "core": "Grundwissen", "calendar chip": "Kalender",
           "attach": "Datei anhängen: CSV, Text, PDF oder Bild", "attachments": "Anhänge: ",
           "two attachments": "Frage zu den 2 Anhängen …"},
    "en": {"field": "Write a message …", "question": "Write a poem about winter.",
           "updating": "Updating context …", "typed": "Or type here …",
           "translator": "Translator", "author": "Velmora"},
    "sv": {"field": "Skriv ett meddelande …", "question": "Skriv en dikt om vintern.",
           "updating": "Uppdaterar kontext …", "typed": "Eller skriv här …",
           "translator": "Översättare", "author": "Velmora"},
}


def role(obj):
    try:
        return obj.getRoleName()
    except Exception:
        return "?"


def states(obj):
    try:
        return obj.getState()
    except Exception:
        return None


def descendants(root):
    try:
        children = list(root)
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(root, predicate):
    for obj in descendants(root):
        try:
            if predicate(obj):
                return obj
        except Exception:
            continue
    return None


def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name.lower() == name:
            return app
    return None


def focused(root):
    """The focused object; a page tab that claims focus beside the real one comes last."""
    found = [o for o in descendants(root) if states(o) and states(o).contains(pyatspi.STATE_FOCUSED)]
    found.sort(key=lambda o: role(o) == "page tab")
    return found[0] if found else None


def text_of(obj):
    try:
        text = obj.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def caret(obj):
    try:
        return obj.queryText().caretOffset
    except Exception:
        return None


def line_at_caret(obj):
    try:
        text = obj.queryText()
        return text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0].rstrip("\n")
    except Exception:
        return None


def words(text):
    return " ".join(text.split())


def describe(obj):
    if obj is None:
        return None
    return {"role": role(obj), "name": obj.name[:80], "description": obj.description[:80], "text": text_of(obj)[:80]}


def press(*codes):
    for code in codes:
        pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESS)
    for code in reversed(codes):
        pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_RELEASE)


class Driver:
    def __init__(self, lang, translator, long, readback=False, typed=False, orca_log=None, attach=None, splash=False):
        self.texts = TEXTS[lang]
        self.orca_log = orca_log
        self.translator = translator
        self.long = long
        self.readback = readback
        self.typed = typed
        self.attach = attach
        self.splash = splash
        self.start = time.monotonic()
        self.events = []
        scenario = ("translator" if translator else "readback" if readback else "typed" if typed
                    else "attach" if attach else "splash" if splash else "chat")
        self.report = {"lang": lang, "scenario": scenario, "checks": {}}
        self.app = None

    def now(self):
        return round(time.monotonic() - self.start, 3)

    def listen(self, event):
        try:
            if event.host_application is None or event.host_application.name.lower() != "velmora":
                return
            source = event.source
            self.events.append({"t": self.now(), "clock": datetime.datetime.now().strftime("%H:%M:%S.%f"),
                                "type": event.type, "role": role(source),
                                "name": (source.name or "")[:200], "description": (source.description or "")[:80],
                                "detail1": event.detail1})
        except Exception:
            pass

    def check(self, name, holds, detail=None):
        self.report["checks"][name] = {"holds": bool(holds), "detail": detail}

    # Steps yield seconds to wait, or a condition with a time limit.
    def scenario(self):
        if self.splash:
            yield from self.ask_during_splash()
            return
        # A loaded machine (a build beside it) starts the app and its accessibility tree slowly.
        deadline = time.monotonic() + 90
        while not self.started():
            if time.monotonic() > deadline:
                self.check("app started", False)
                return
            yield 0.5
        yield 1.0
        if self.translator:
            yield from self.translate()
        elif self.readback:
            yield from self.read_back()
        elif self.typed:
            yield from self.type_fast()
        elif self.attach:
            yield from self.attach_by_keyboard()
        else:
            yield from self.chat()

    def started(self):
        self.app = app_named("velmora")
        return self.app is not None and find(self.app, self.is_chat_field) is not None

    def is_chat_field(self, obj):
        return obj.name == self.texts["field"] and states(obj).contains(pyatspi.STATE_EDITABLE)

    def first_event_named(self, name):
        return next((e["t"] for e in self.events if e["name"] == name and e["t"] > self.report["sent_at"]), None)

    def is_updating_note(self, obj):
        return role(obj) == "label" and obj.name == self.texts["updating"]

    def type_into(self, field, text):
        field.queryComponent().grabFocus()
        yield 0.5
        field.queryEditableText().setTextContents(text)
        yield 0.3
        self.report["sent_at"] = self.now()
        self.report["sent_clock"] = datetime.datetime.now().strftime("%H:%M:%S.%f")
        press(KEY_RETURN)

    def chat(self):
        field = find(self.app, self.is_chat_field)
        yield from self.type_into(field, self.texts["long question" if self.long else "question"])
        # The answer streams; once a text of it shows, Alt+Up puts the keyboard on it.
        deadline = time.monotonic() + 60
        while (answer := self.streaming_answer()) is None:
            if time.monotonic() > deadline:
                self.check("answer streamed", False)
                return
            yield 0.2
        self.report["streaming_seen_at"] = self.now()
        yield 0.3
        self.report["alt_up_at"] = self.now()
        press(KEY_ALT, KEY_UP)
        for _ in range(10):
            yield 0.5
            self.report["focus_after_alt_up"] = describe(focused(self.app))
            if (self.report["focus_after_alt_up"] or {}).get("role") in ("text", "label"):
                break
        # The turn ends after the memory's update: its note comes and goes.
        deadline = time.monotonic() + (480 if self.long else 120)
        while self.first_event_named(self.texts["updating"]) is None and time.monotonic() < deadline:
            if find(self.app, self.is_updating_note) is not None:
                # Seen in the tree: events the app sent before are let in first, as they came.
                yield 0.3
                self.report["updating_found_at"] = self.now()
                break
            # The note sends no event as it is made and may show for a moment only.
            yield 0.05
        self.report["updating_seen_at"] = self.first_event_named(self.texts["updating"]) or self.report.get("updating_found_at")
        while find(self.app, self.is_updating_note) is not None and time.monotonic() < deadline:
            yield 0.3
        self.report["turn_ended_at"] = self.now()
        yield 1.0
        after = focused(self.app)
        self.report["focus_after_turn"] = describe(after)
        press(KEY_TAB)
        yield 1.0
        self.report["focus_after_tab"] = describe(focused(self.app))
        self.judge_chat()

    def ask_calendar(self, field, question, answers):
        yield from self.type_into(field, question)
        yield from self.hear_answer(answers)

    def type_fast(self):
        """Two calendar questions typed into the field as a fast typist or a text expander
        does, 25 characters a second, each sent with Return."""
        field = find(self.app, self.is_chat_field)
        field.queryComponent().grabFocus()
        yield 0.5
        self.report["sent_at"] = self.now()
        self.report["sent_clock"] = datetime.datetime.now().strftime("%H:%M:%S.%f")
        for answers, question in enumerate((self.texts["agenda today"], self.texts["agenda tomorrow"]), 1):
            subprocess.run(["xdotool", "type", "--delay", "40", question], check=False)
            press(KEY_RETURN)
            yield from self.hear_answer(answers)
        told = self.notifications()
        self.report["notifications"] = told
        self.check("both calendar answers told", len(told) == 2, [e["name"][:80] for e in told])

    def attach_by_keyboard(self):
        """The keyboard's way through the file dialog: Return on the paperclip, the folder's path
        typed and Return, then three quoted names (one a program, which is refused) and Return,
        typed at 25 characters a second as xdotool types. The dialog's own events flood Orca
        meanwhile; the one notice of the files that came and the file refused must still be
        spoken. The report holds what Orca must have said, for the caller to find in its log."""
        button = find(self.app, lambda o: o.name == self.texts["attach"] and role(o) == "push button")
        if button is None:
            self.check("attach button found", False)
            return
        button.queryComponent().grabFocus()
        yield 0.5
        self.report["sent_at"] = self.now()
        self.report["sent_clock"] = datetime.datetime.now().strftime("%H:%M:%S.%f")
        press(KEY_RETURN)
        deadline = time.monotonic() + 30
        while find(self.app, lambda o: role(o) in ("dialog", "file chooser") and states(o).contains(pyatspi.STATE_ACTIVE)) is None:
            if time.monotonic() > deadline:
                self.check("the file dialog opened", False)
                return
            yield 0.3
        yield 1.0
        folder, names = self.attach
        subprocess.run(["xdotool", "type", "--delay", "40", folder], check=False)
        press(KEY_RETURN)
        yield 1.5
        subprocess.run(["xdotool", "type", "--delay", "40", " ".join('"%s"' % name for name in names)], check=False)
        press(KEY_RETURN)
        deadline = time.monotonic() + 60
        while not [e for e in self.notifications() if self.texts["attachments"] in e["name"]]:
            if time.monotonic() > deadline:
                break
            yield 0.3
        told = [e for e in self.notifications() if self.texts["attachments"] in e["name"]]
        self.report["notifications"] = told
        self.check("the files that came are told", bool(told), [e["name"][:120] for e in self.notifications()])
        if not told:
            return
        lines = told[0]["name"].split("\n")
        self.report["told_clock"] = told[0]["clock"]
        self.report["expect_spoken"] = [{"clock": self.report["sent_clock"], "text": "notification " + lines[0][:40]}]
        self.report["expect_spoken"] += [{"clock": self.report["sent_clock"], "text": line[:60]} for line in lines[1:]]
        self.check("one notice names the refused and the accepted files", len(lines) == 2
                   and all(name in lines[1] for name in names if name != "true") and "true" in lines[0], lines)
        # A listening user waits for it; on a loaded machine Orca lags seconds behind.
        listened = time.monotonic() + 30
        while not self.heard(lines[0][:40]) and time.monotonic() < listened:
            yield 0.5
        yield 2.0
        field = focused(self.app)
        self.report["focus_after_dialog"] = describe(field)
        self.check("the keyboard is in the input after the dialog", field is not None
                   and field.name == self.texts["two attachments"], describe(field))

    def ask_during_splash(self):
        """A calendar question typed as soon as the app is there, while its splash shows, and
        sent with Return: the answer must be spoken once the app is ready."""
        deadline = time.monotonic() + 90
        while app_named("velmora") is None:
            if time.monotonic() > deadline:
                self.check("app started", False)
                return
            yield 0.1
        self.app = app_named("velmora")
        # Its window, which takes the keys, is there.
        while self.app.childCount == 0 and time.monotonic() < deadline:
            yield 0.1
        self.report["sent_at"] = self.now()
        self.report["sent_clock"] = datetime.datetime.now().strftime("%H:%M:%S.%f")
        self.report["splash_showing"] = find(self.app, self.is_chat_field) is None
        subprocess.run(["xdotool", "type", "--delay", "40", self.texts["agenda today"]], check=False)
        press(KEY_RETURN)
        yield from self.hear_answer(1)
        told = self.notifications()
        self.report["notifications"] = told
        self.check("the answer is told", len(told) >= 1, [e["name"][:80] for e in told])

    def hear_answer(self, answers):
        """Waits for the answer's notification and, as a listening user does, for Orca to have
        spoken it: on a loaded machine Orca lags seconds behind the app. Orca writes its log in
        blocks, so a spoken line may show late: ten seconds are enough to hear it."""
        deadline = time.monotonic() + 60
        while len(self.notifications()) < answers and time.monotonic() < deadline:
            yield 0.3
        told = self.notifications()
        first_line = told[-1]["name"].split("\n")[0][:40] if told else ""
        listened = time.monotonic() + 10
        while first_line and not self.heard(first_line) and time.monotonic() < min(deadline, listened):
            yield 0.3
        yield 1.0

    def heard(self, text):
        if self.orca_log is None:
            return True
        try:
            with open(self.orca_log, encoding="utf-8", errors="replace") as log:
                return ("SPEECH OUTPUT: 'notification " + text) in log.read()
        except OSError:
            return True

    def read_back(self):
        field = find(self.app, self.is_chat_field)
        yield from self.ask_calendar(field, self.texts["agenda today"], 1)
        first_sent = self.report["sent_clock"]
        yield from self.ask_calendar(field, self.texts["agenda tomorrow"], 2)
        self.report["sent_clock"] = first_sent
        told = self.notifications()
        self.report["notifications"] = told
        if len(told) < 2:
            self.check("both calendar answers told", False, [e["name"][:80] for e in told])
            return
        agenda = told[0]["name"]
        lines = [line for line in agenda.split("\n") if line.strip()]
        # Alt+Up to the newest answer, then Shift+Tab back to the earlier one.
        field.queryComponent().grabFocus()
        yield 0.5
        press(KEY_ALT, KEY_UP)
        yield 1.0
        # Orca reads the answer's first line when the press that enters it lands.
        entered_clock = datetime.datetime.now().strftime("%H:%M:%S.%f")
        for _ in range(20):
            now = focused(self.app)
            if now is not None and role(now) == "text" and text_of(now).startswith(lines[0]):
                break
            entered_clock = datetime.datetime.now().strftime("%H:%M:%S.%f")
            press(KEY_SHIFT, KEY_TAB)
            yield 0.6
        entered = focused(self.app)
        self.report["entered"] = describe(entered)
        self.report["readback"] = {"lines": lines, "entered_clock": entered_clock}
        self.check("Shift+Tab reaches the earlier answer", entered is not None and text_of(entered).startswith(lines[0]),
                   describe(entered))
        self.check("the answer is entered at its start", entered is not None and caret(entered) == 0,
                   caret(entered) if entered is not None else None)
        self.check("its tool chip is described with it", entered is not None
                   and self.texts["calendar chip"] in entered.description, describe(entered))
        yield 1.5
        reached = []
        for _ in lines[1:]:
            press(KEY_DOWN)
            yield 1.2
            now = focused(self.app)
            reached.append(line_at_caret(now) if now is not None else None)
        self.report["lines_reached"] = reached
        self.check("Down reads the answer line by line", reached == lines[1:], reached)
        press(KEY_ALT, KEY_DOWN)
        yield 1.0
        back = focused(self.app)
        self.report["focus_after_alt_down"] = describe(back)
        self.check("Alt+Down goes back to the input", back is not None and self.is_chat_field(back), describe(back))
        self.report["page_clock"] = datetime.datetime.now().strftime("%H:%M:%S.%f")
        self.report["pages"] = [self.texts["core"], self.texts["translator"]]
        for _ in self.report["pages"]:
            press(KEY_CONTROL, KEY_TAB)
            yield 1.5

    def streaming_answer(self):
        return find(self.app, lambda o: role(o) in ("text", "label") and self.texts["author"] in (o.name, o.description)
                    and text_of(o) not in ("", self.texts["question"], self.texts["author"]))

    def judge_chat(self):
        sent = self.report["sent_at"]
        told = [e for e in self.events if e["role"] == "notification" and e["type"].startswith("object:state-changed:showing")]
        self.report["notifications"] = told
        caret = [e for e in self.events if e["type"] == "object:text-caret-moved" and e["t"] > sent]
        self.report["caret_events_after_send"] = len(caret)
        focus_after_alt = self.report.get("focus_after_alt_up") or {}
        focus_after_turn = self.report.get("focus_after_turn") or {}
        answer_text = focus_after_turn.get("text", "")
        self.check("answer told once", len(told) == 1, [e["name"][:80] for e in told])
        self.check("told with the answer's text", told and answer_text and told[0]["name"].startswith(answer_text[:40]))
        updating = self.report["updating_seen_at"]
        self.check("told before the memory's update", told and updating is not None and told[0]["t"] <= updating,
                   {"told": told[0]["t"] if told else None, "updating": self.report["updating_seen_at"]})
        self.check("no caret flood while streaming", len(caret) <= 2, len(caret))
        self.check("Alt+Up focuses the answer", focus_after_alt.get("role") == "text"
                   and focus_after_alt.get("description") == self.texts["author"], focus_after_alt)
        self.check("focus stays on the answer after the turn", focus_after_turn.get("role") == "text"
                   and focus_after_turn.get("description") == self.texts["author"], focus_after_turn)
        self.check("answer reads as text, not as its author", focus_after_turn.get("name", "") == ""
                   and bool(answer_text), focus_after_turn)

    def translate(self):
        tab = find(self.app, lambda o: role(o) == "page tab" and o.name == self.texts["translator"])
        tab.queryAction().doAction(0)
        yield 1.0
        field = find(self.app, lambda o: o.name == self.texts["typed"] and states(o).contains(pyatspi.STATE_EDITABLE))
        if field is None:
            self.check("translator field found", False)
            return
        yield from self.type_into(field, "Wo ist der Bahnhof?")
        deadline = time.monotonic() + 90
        while not self.notifications() and time.monotonic() < deadline:
            yield 0.3
        yield 2.0
        told = self.notifications()
        self.report["notifications"] = told
        # The event keeps the start of the name only.
        # Line breaks told as "\r\n" show as one break: compared word by word.
        shown = find(self.app, lambda o: role(o) in ("text", "label") and text_of(o) and told
                     and words(text_of(o)).startswith(words(told[0]["name"])[:100]))
        # A failure that follows (no sound device to read the translation aloud) is told by a
        # notification of its own.
        self.check("translation told once", told and sum(e["name"] == told[0]["name"] for e in told) == 1,
                   [e["name"][:80] for e in told])
        self.check("told with the translation shown", shown is not None, describe(shown))

    def notifications(self):
        return [e for e in self.events if e["role"] == "notification" and e["type"].startswith("object:state-changed:showing")
                and e["detail1"] == 1]


def main():
    args = sys.argv[1:]
    translator = "--translator" in args
    long = "--long" in args
    readback = "--readback" in args
    typed = "--typed" in args
    splash = "--splash" in args
    attach = None
    if "--attach" in args:
        at = args.index("--attach")
        attach = (args[at + 1], args[at + 2].split(","))
        del args[at:at + 3]
    args = [a for a in args if a not in ("--translator", "--long", "--readback", "--typed", "--splash")]
    lang, report_path = args
    # Orca's log, when it runs, lies beside the report.
    orca_log = os.path.join(os.path.dirname(os.path.abspath(report_path)), "orca.log")
    driver = Driver(lang, translator, long, readback, typed, orca_log if os.path.exists(orca_log) else None, attach, splash)
    for kind in ("object:state-changed:showing", "object:state-changed:focused", "object:text-caret-moved",
                 "object:text-changed:insert", "object:property-change:accessible-name"):
        pyatspi.Registry.registerEventListener(driver.listen, kind)
    steps = driver.scenario()

    def advance():
        try:
            wait = next(steps)
        except StopIteration:
            pyatspi.Registry.stop()
            return False
        GLib.timeout_add(int(wait * 1000), advance)
        return False

    GLib.timeout_add(100, advance)
    GLib.timeout_add_seconds(600 if long else 300, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    driver.report["events"] = driver.events
    with open(report_path, "w") as out:
        json.dump(driver.report, out, ensure_ascii=False, indent=1)
    failed = [name for name, check in driver.report["checks"].items() if not check["holds"]]
    for name, check in driver.report["checks"].items():
        print(("ok    " if check["holds"] else "FAIL  ") + name + ("" if check["holds"] else f": {check['detail']}"))
    sys.exit(1 if failed or not driver.report["checks"] else 0)


if __name__ == "__main__":
    main()
