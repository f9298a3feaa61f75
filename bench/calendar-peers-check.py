#!/usr/bin/python3
"""Checks repeating to-dos checked off through `velmora ask` against the calendar programs other tools rely on.

usage: calendar-peers-check.py BUILD [CASE ...]
  BUILD  the project's build folder (its Velmora/velmora is run)
  CASE   a case name (default: all)
Needs Debian's python3-icalendar, python3-recurring-ical-events, todoman and khal (run with /usr/bin/python3).

For each to-do the original file is expanded by recurring-ical-events; then the to-do is checked off once per instance.
After each check-off the rewritten file, expanded the same way, must give the original expansion minus the instances
checked off (nothing open once the last is done), todoman must read it as before except its due date and completion,
and khal must read it without a complaint.  The override case asks for the agenda of a day whose instance has
overrides of SEQUENCE 0, 1 and 2, and compares it with recurring-ical-events and khal.  Prints a table; exit status 1
when a case disagrees."""
import datetime, json, os, re, shutil, subprocess, sys, tempfile, zoneinfo

import icalendar
import recurring_ical_events

WINDOW = (datetime.date(2026, 1, 1), datetime.date(2032, 1, 1))
LIST = 'aufgaben'


def ics(lines):
    return '\r\n'.join(['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//peers-check//EN'] + lines + ['END:VCALENDAR']) + '\r\n'


def todo(uid, title, start, rule, extra=()):
    return ics(['BEGIN:VTODO', 'UID:' + uid, 'DTSTAMP:20261201T080000Z', 'SEQUENCE:0', 'SUMMARY:' + title, start,
                'DUE' + start[len('DTSTART'):]] + ([rule] if rule else []) + list(extra) +
               ['STATUS:NEEDS-ACTION', 'END:VTODO'])


BERLIN_TIME = 'DTSTART;TZID=Europe/Berlin:'
# name, title, file
CASES = [
    ('last Friday, COUNT=2, RDATE', 'Miete prüfen',
     todo('c1', 'Miete prüfen', 'DTSTART;VALUE=DATE:20261225', 'RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=2',
          ['RDATE;VALUE=DATE:20270110'])),
    ('every other Sunday, RDATE Tuesday', 'Pflanzen gießen',
     todo('c2', 'Pflanzen gießen', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=4',
          ['RDATE;VALUE=DATE:20261229'])),
    ('daily INTERVAL=2, off-phase RDATE', 'Lüften',
     todo('c3', 'Lüften', BERLIN_TIME + '20261220T090000', 'RRULE:FREQ=DAILY;INTERVAL=2;COUNT=4',
          ['RDATE;TZID=Europe/Berlin:20261221T090000'])),
    ('monthly INTERVAL=2, off-phase RDATE', 'Filter wechseln',
     todo('c4', 'Filter wechseln', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=MONTHLY;INTERVAL=2;COUNT=3',
          ['RDATE;VALUE=DATE:20270120'])),
    ('UNTIL instead of COUNT', 'Rasen mähen',
     todo('c5', 'Rasen mähen', BERLIN_TIME + '20261220T100000', 'RRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20270201T090000Z',
          ['RDATE;TZID=Europe/Berlin:20261222T100000'])),
    ('several RDATEs on one line', 'Zeitung holen',
     todo('c6', 'Zeitung holen', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=WEEKLY;COUNT=3',
          ['RDATE;VALUE=DATE:20261222,20261230,20270105'])),
    ('DATE-TIME with TZID, RDATE in UTC', 'Medikamente',
     todo('c7', 'Medikamente', 'DTSTART;TZID=America/New_York:20261220T080000', 'RRULE:FREQ=DAILY;INTERVAL=3;COUNT=3',
          ['RDATE:20261221T130000Z,20261224T130000Z'])),
    ('RDATE only, last one checked off', 'Steuer',
     todo('c8', 'Steuer', 'DTSTART;VALUE=DATE:20261220', '', ['RDATE;VALUE=DATE:20261231'])),
    ('COUNT=2, last instance checked off', 'Fenster putzen',
     todo('c9', 'Fenster putzen', BERLIN_TIME + '20261220T100000', 'RRULE:FREQ=WEEKLY;COUNT=2')),
]

OVERRIDES = ics(['BEGIN:VEVENT', 'UID:ov', 'DTSTAMP:20261201T080000Z', 'DTSTART;TZID=Europe/Berlin:20261221T180000',
                 'DTEND;TZID=Europe/Berlin:20261221T190000', 'RRULE:FREQ=DAILY;COUNT=5', 'SUMMARY:Chorprobe', 'END:VEVENT'] +
                sum([['BEGIN:VEVENT', 'UID:ov', 'DTSTAMP:20261201T080000Z', 'SEQUENCE:%d' % s,
                      'RECURRENCE-ID;TZID=Europe/Berlin:20261222T180000',
                      'DTSTART;TZID=Europe/Berlin:20261222T%02d0000' % (18 + s), 'DTEND;TZID=Europe/Berlin:20261222T%02d3000' % (18 + s),
                      'SUMMARY:Chorprobe %s' % name, 'END:VEVENT'] for s, name in ((1, 'eins'), (2, 'zwei'), (0, 'null'))], []))


def instants(text, component):
    """The expansion's starts, as text, in order."""
    cal = icalendar.Calendar.from_ical(text)
    out = []
    for c in recurring_ical_events.of(cal, components=[component]).between(*WINDOW):
        if component == 'VTODO' and str(c.get('STATUS', '')).upper() == 'COMPLETED':
            continue
        v = c['DTSTART'].dt
        out.append((v.isoformat() if isinstance(v, datetime.datetime) and v.tzinfo is None else
                    v.astimezone(datetime.timezone.utc).isoformat() if isinstance(v, datetime.datetime) else v.isoformat(),
                    str(c.get('SUMMARY', ''))))
    return sorted(set(out)) if component == 'VTODO' else sorted(out)


def epoch(start):
    """A start as todoman shows its due: seconds, a day at midnight in Berlin."""
    if 'T' not in start:
        return int(datetime.datetime.fromisoformat(start).replace(tzinfo=zoneinfo.ZoneInfo('Europe/Berlin')).timestamp())
    return int(datetime.datetime.fromisoformat(start).timestamp())


def world(tmp, uid, text):
    home = os.path.join(tmp, 'home')
    shutil.rmtree(home, ignore_errors=True)
    d = os.path.join(home, '.local/share/calendars', LIST)
    os.makedirs(d)
    os.makedirs(home + '/run', mode=0o700)
    open(d + '/displayname', 'w').write('Aufgaben')
    path = '%s/%s.ics' % (d, uid)
    open(path, 'w', newline='').write(text)
    json.dump({'items': [{'reply': json.dumps({'art': 'antwort', 'suchanfrage': '', 'thema': 'MODELREPLY', 'text': '',
                                               'zielsprache': ''})}] * 20}, open(home + '/script.json', 'w'))
    os.makedirs(home + '/.config/todoman')
    open(home + '/.config/todoman/config.py', 'w').write(
        'path = "%s/*"\ndate_format = "%%Y-%%m-%%d"\ntime_format = "%%H:%%M"\ndefault_list = "%s"\n' % (os.path.dirname(d), LIST))
    os.makedirs(home + '/.config/khal')
    open(home + '/.config/khal/config', 'w').write(
        '[calendars]\n[[%s]]\npath = %s\n[locale]\nlocal_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n'
        'timeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\nlongdateformat = %%Y-%%m-%%d\ndatetimeformat = %%Y-%%m-%%d %%H:%%M\n'
        'longdatetimeformat = %%Y-%%m-%%d %%H:%%M\n[default]\ndefault_calendar = %s\n' % (LIST, d, LIST))
    return home, path


def environment(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith(('XDG_', 'DBUS_', 'DISPLAY', 'WAYLAND', 'VELMORA_', 'LC_', 'LANG'))}
    env.update(HOME=home, XDG_RUNTIME_DIR=home + '/run', TZ='Europe/Berlin', LANG='de_DE.UTF-8', LC_ALL='de_DE.UTF-8',
               LANGUAGE='de_DE', VELMORA_LM_BACKEND='scripted', VELMORA_LM_SCRIPT=home + '/script.json',
               VELMORA_LM_CALLS=home + '/calls.log', QT_QPA_PLATFORM='offscreen', XDG_DATA_HOME=home + '/.local/share',
               XDG_CONFIG_HOME=home + '/.config', XDG_CACHE_HOME=home + '/.cache')
    return env


def ask(velmora, env, text):
    p = subprocess.run([velmora, 'ask', text], env=env, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    return p.stdout.decode('utf-8', 'replace').strip()


def peer(env):
    # the peers set the locale the environment names, which need not be installed
    return dict(env, LANG='C.UTF-8', LC_ALL='C.UTF-8', LANGUAGE='')


def todoman(env):
    p = subprocess.run(['todoman', '--porcelain', 'list', '--status', 'ANY'], env=peer(env), capture_output=True, timeout=60)
    if p.returncode:
        return None, p.stderr.decode('utf-8', 'replace').strip()
    return {t['summary']: t for t in json.loads(p.stdout or b'[]')}, ''


def khal_complaints(env):
    p = subprocess.run(['khal', 'list', '2026-12-01', '400d'], env=peer(env), capture_output=True, timeout=60)
    return (p.stdout + p.stderr).decode('utf-8', 'replace').strip() if p.returncode or p.stderr.strip() else ''


# Fields todoman may show changed by a check-off: the to-do's times, its completion, and the record of the change.
MOVED = {'due', 'start', 'completed', 'completed_at', 'percent', 'status', 'last_modified', 'sequence', 'id'}


def check_todo(velmora, tmp, title, text):
    """{peer: first difference ('' when it agrees)} over every check-off, and the number of instances."""
    uid = re.search(r'UID:(\S+)', text).group(1)
    home, path = world(tmp, uid, text)
    env = environment(home)
    expected = instants(text, 'VTODO')
    found = {'recurring-ical-events': '', 'todoman': '', 'khal': ''}
    before, err = todoman(env)
    if before is None:
        found['todoman'] = 'rejects the original: ' + err
    for k in range(1, len(expected) + 1):
        answer = ask(velmora, env, 'Hake %s ab' % title)
        said = answer.splitlines()[0] if answer else ''
        now = open(path, newline='').read()
        try:
            got = instants(now, 'VTODO')
        except Exception as e:  # a file the peer cannot read at all
            got = 'fails: %s' % e
        if got != expected[k:] and not found['recurring-ical-events']:
            found['recurring-ical-events'] = 'after %d ("%s"): open %s, expected %s' % (
                k, said, got if isinstance(got, str) else [g[0] for g in got], [e[0] for e in expected[k:]])
        after, err = todoman(env) if before is not None else (None, '')
        if before is not None and not found['todoman']:
            found['todoman'] = todoman_difference(before.get(title, {}), (after or {}).get(title), err, expected[k:], k)
        if not found['khal'] and (complaint := khal_complaints(env)):
            found['khal'] = 'after %d: %s' % (k, complaint[:200])
    return found, len(expected)


def todoman_difference(before, after, err, left, k):
    """What todoman reads differently after check-off k than the change explains ('' for nothing).  todoman reads no
    recurrence: it shows the to-do's own DUE, which may stand on a later instance with extra dates before it."""
    if after is None:
        return 'after %d: does not read it %s' % (k, err)
    changed = {f for f in set(before) | set(after) if before.get(f) != after.get(f)} - MOVED
    if changed:
        return 'after %d: shows %s changed' % (k, sorted(changed))
    if (not left) != bool(after.get('completed')):
        return 'after %d: completed=%s' % (k, after.get('completed'))
    if left and after.get('due') not in {epoch(t) for t, _ in left}:
        return 'after %d: due %s, not an open instance' % (k, after.get('due'))
    return ''


def check_overrides(velmora, tmp):
    home, path = world(tmp, 'ov', OVERRIDES)
    env = environment(home)
    expected = [s for t, s in instants(OVERRIDES, 'VEVENT') if t.startswith('2026-12-22')]
    answer = ask(velmora, env, 'Was steht am 22.12.2026 im Kalender?')
    ours = re.findall(r'Chorprobe(?: \w+)?', answer)
    khal = subprocess.run(['khal', 'list', '2026-12-22', '2026-12-22'], env=peer(env), capture_output=True, timeout=60)
    theirs = re.findall(r'Chorprobe(?: \w+)?', khal.stdout.decode('utf-8', 'replace'))
    return {'recurring-ical-events': '' if ours == expected else 'Velmora lists %s, it %s' % (ours, expected),
            'todoman': '-',
            # khal keeps the override last in the file, whatever its SEQUENCE: shown, not judged
            'khal': '-' if theirs == ours else '(lists %s)' % theirs}, 1


PEERS = ['recurring-ical-events', 'todoman', 'khal']


def verdict(difference):
    return 'agree' if not difference else difference if difference.startswith(('-', '(')) else 'disagree'


def main():
    if len(sys.argv) < 2:
        print(__doc__); return 2
    velmora = os.path.abspath(os.path.join(sys.argv[1], 'Velmora', 'velmora'))
    wanted = set(sys.argv[2:])
    tmp = tempfile.mkdtemp(prefix='velmora-peers-')
    rows = []
    try:
        for name, title, text in CASES:
            if not wanted or name in wanted:
                rows.append((name,) + check_todo(velmora, tmp, title, text))
        if not wanted or 'overrides' in wanted:
            rows.append(('overrides SEQUENCE 0/1/2 (agenda)',) + check_overrides(velmora, tmp))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    width = max(len(r[0]) for r in rows)
    print('%-*s  %9s  %-21s  %-8s  %-8s' % (width, 'case', 'instances', *PEERS))
    for name, found, n in rows:
        print('%-*s  %9d  %-21s  %-8s  %-8s' % (width, name, n, *[verdict(found[p])[:8] if p != PEERS[0] else verdict(found[p])
                                                                   for p in PEERS]))
    notes = [(name, p, found[p]) for name, found, n in rows for p in PEERS if found[p] and found[p] != '-']
    for name, p, difference in notes:
        print('%s, %s: %s' % (name, p, difference))
    return 1 if any(verdict(d) == 'disagree' for _, _, d in notes) else 0


if __name__ == '__main__':
    sys.exit(main())
