#!/usr/bin/python3
"""Checks repeating to-dos checked off through `velmora ask` against the calendar programs other tools rely on.

usage: calendar-peers-check.py BUILD [CASE ...]
  BUILD  the project's build folder (its Velmora/velmora is run)
  CASE   a case name (default: all)
Needs Debian's python3-icalendar, python3-recurring-ical-events, todoman and khal (run with /usr/bin/python3).

For each to-do the original file is expanded by recurring-ical-events (instances completed or cancelled are not open);
then the to-do is checked off once per open instance, which closes them in the order they start.
After each check-off the rewritten file, expanded the same way, must give the original expansion minus the instances
checked off (nothing open once the last is done), the answer's "due again" must name the due of the first instance
left open (and none after the last), todoman must read it as before except its due date (an open
instance) and completion, and khal (which shows no to-dos) must read the folder without a complaint.  The override
cases ask for the agenda of each day of a series one of whose instances has overrides of SEQUENCE 0, 1 and 2, and
compare it with recurring-ical-events; khal, which keeps the override last in the file, is shown, not judged.
recurring-ical-events 2.0.1 reads no RDATE PERIOD and keeps one instance a day of a series: no case asks it either.
It reads no RANGE=THISANDFUTURE either: its expansion is read further as RFC 5545 reads a range (`in_force`), which
closes, for a range done or cancelled, its instance and every later one up to the next range, an instance's own override
written after it (higher SEQUENCE) excepted.  Prints a table; exit status 1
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


def daily_with_ranges(uid, title, overrides):
    """A daily to-do at 10:00 from 20.12. for six days and overrides (day, SEQUENCE, RANGE=THISANDFUTURE, status)."""
    lines = ['BEGIN:VTODO', 'UID:' + uid, 'DTSTAMP:20261201T080000Z', 'SEQUENCE:0', 'SUMMARY:' + title,
             BERLIN_TIME + '20261220T100000', 'DUE;TZID=Europe/Berlin:20261220T100000', 'RRULE:FREQ=DAILY;COUNT=6',
             'STATUS:NEEDS-ACTION', 'END:VTODO']
    for day, sequence, whole_range, status in overrides:
        lines += ['BEGIN:VTODO', 'UID:' + uid, 'DTSTAMP:20261210T080000Z', 'SEQUENCE:%d' % sequence, 'SUMMARY:' + title,
                  'RECURRENCE-ID;%sTZID=Europe/Berlin:202612%sT100000' % ('RANGE=THISANDFUTURE;' if whole_range else '', day),
                  BERLIN_TIME + '202612%sT100000' % day, 'DUE;TZID=Europe/Berlin:202612%sT100000' % day, 'STATUS:' + status]
        lines += ['COMPLETED:20261210T080000Z', 'PERCENT-COMPLETE:100'] if status == 'COMPLETED' else []
        lines += ['END:VTODO']
    return ics(lines)


def daily_with_override(uid, title, day, lines):
    """A daily to-do at 10:00 from 20.12. for six days, its instance of that day changed by the lines."""
    return ics(['BEGIN:VTODO', 'UID:' + uid, 'DTSTAMP:20261201T080000Z', 'SEQUENCE:0', 'SUMMARY:' + title,
                BERLIN_TIME + '20261220T100000', 'DUE;TZID=Europe/Berlin:20261220T100000', 'RRULE:FREQ=DAILY;COUNT=6',
                'STATUS:NEEDS-ACTION', 'END:VTODO', 'BEGIN:VTODO', 'UID:' + uid, 'DTSTAMP:20261201T080000Z',
                'SEQUENCE:0', 'SUMMARY:' + title, 'RECURRENCE-ID;TZID=Europe/Berlin:202612%sT100000' % day] + lines +
               ['END:VTODO'])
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
    # without a COUNT the start may move onto an extra date, the rule rewritten to keep its dates
    ('daily INTERVAL=2, UNTIL, off-phase RDATE', 'Water the plants',
     todo('c10', 'Water the plants', BERLIN_TIME + '20261220T090000', 'RRULE:FREQ=DAILY;INTERVAL=2;UNTIL=20261226T080000Z',
          ['RDATE;TZID=Europe/Berlin:20261221T090000'])),
    ('monthly INTERVAL=2, UNTIL, off-day RDATE', 'Ringa banken',
     todo('c11', 'Ringa banken', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=MONTHLY;INTERVAL=2;UNTIL=20270430',
          ['RDATE;VALUE=DATE:20261228'])),
    ('weekly INTERVAL=2, two days, WKST=MO, RDATE', 'Bad putzen',
     todo('c12', 'Bad putzen', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,WE;WKST=MO;UNTIL=20270131',
          ['RDATE;VALUE=DATE:20261222'])),
    ('yearly, RDATE, EXDATE', 'Reifen wechseln',
     todo('c13', 'Reifen wechseln', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=YEARLY;COUNT=3',
          ['RDATE;VALUE=DATE:20270415', 'EXDATE;VALUE=DATE:20271220'])),
    ('floating time, RDATE at another hour', 'Müll rausbringen',
     todo('c14', 'Müll rausbringen', 'DTSTART:20261220T070000', 'RRULE:FREQ=WEEKLY;UNTIL=20270110T070000',
          ['RDATE:20261223T190000'])),
    ('RDATE after UNTIL, RDATE lines apart', 'Heizung ablesen',
     todo('c15', 'Heizung ablesen', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=WEEKLY;UNTIL=20261227',
          ['RDATE;VALUE=DATE:20261224', 'RDATE;VALUE=DATE:20270105'])),
    ('COUNT with an EXDATE and an RDATE', 'Blumen kaufen',
     todo('c16', 'Blumen kaufen', BERLIN_TIME + '20261220T100000', 'RRULE:FREQ=WEEKLY;COUNT=4',
          ['EXDATE;TZID=Europe/Berlin:20261227T100000', 'RDATE;TZID=Europe/Berlin:20261229T100000'])),
    ('RDATE on a date the rule gives', 'Katze füttern',
     todo('c17', 'Katze füttern', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=WEEKLY;COUNT=3', ['RDATE;VALUE=DATE:20261227'])),
    ('across the clock change, INTERVAL=2', 'Uhr stellen',
     todo('c18', 'Uhr stellen', BERLIN_TIME + '20270326T090000', 'RRULE:FREQ=DAILY;INTERVAL=2;COUNT=3',
          ['RDATE;TZID=Europe/Berlin:20270327T090000'])),
    ('monthly on the 31st, RDATE', 'Abrechnung',
     todo('c19', 'Abrechnung', 'DTSTART;VALUE=DATE:20261231', 'RRULE:FREQ=MONTHLY;BYMONTHDAY=31;COUNT=3',
          ['RDATE;VALUE=DATE:20270115'])),
    ('weekly INTERVAL=2, two days, WKST=SU, RDATE', 'Staub saugen',
     todo('c22', 'Staub saugen', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TH;WKST=SU;UNTIL=20270201',
          ['RDATE;VALUE=DATE:20261222'])),
    ('start off its rule, INTERVAL=2, RDATE', 'Altglas',
     todo('c23', 'Altglas', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO;UNTIL=20270201',
          ['RDATE;VALUE=DATE:20261223'])),
    ('yearly INTERVAL=2, RDATE in an off year', 'Pass erneuern',
     todo('c24', 'Pass erneuern', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=YEARLY;INTERVAL=2;UNTIL=20301231',
          ['RDATE;VALUE=DATE:20270601'])),
    ('RDATE before DTSTART', 'Geschenke',
     todo('c26', 'Geschenke', 'DTSTART;VALUE=DATE:20261227', 'RRULE:FREQ=WEEKLY;COUNT=2', ['RDATE;VALUE=DATE:20261221'])),
    ('last Friday, no COUNT, off RDATE', 'Miete zahlen',
     todo('c27', 'Miete zahlen', 'DTSTART;VALUE=DATE:20261225', 'RRULE:FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR;UNTIL=20270630',
          ['RDATE;VALUE=DATE:20270110'])),
    ('every third Thursday from a Sunday, RDATE', 'Chor',
     todo('c28', 'Chor', BERLIN_TIME + '20261220T190000', 'RRULE:FREQ=WEEKLY;INTERVAL=3;BYDAY=TH;UNTIL=20270301T000000Z',
          ['RDATE;TZID=Europe/Berlin:20261226T190000'])),
    ('quarterly on the 15th from another day, RDATE', 'Ablesen',
     todo('c29', 'Ablesen', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=15;UNTIL=20271231',
          ['RDATE;VALUE=DATE:20270201'])),
    # RFC 5545: an excluded DTSTART is no instance
    ('weekly from a Sunday, that Sunday excluded', 'Blumen gießen',
     todo('c30', 'Blumen gießen', 'DTSTART;VALUE=DATE:20261220', 'RRULE:FREQ=WEEKLY;COUNT=4',
          ['EXDATE;VALUE=DATE:20261220'])),
    ('weekly, one instance overridden', 'Pflanzen düngen',
     ics(['BEGIN:VTODO', 'UID:c31', 'DTSTAMP:20261201T080000Z', 'SUMMARY:Pflanzen düngen', BERLIN_TIME + '20261220T090000',
          'DUE;TZID=Europe/Berlin:20261220T090000', 'RRULE:FREQ=WEEKLY;COUNT=3', 'STATUS:NEEDS-ACTION', 'END:VTODO',
          'BEGIN:VTODO', 'UID:c31', 'DTSTAMP:20261201T080000Z', 'SUMMARY:Pflanzen düngen',
          'RECURRENCE-ID;TZID=Europe/Berlin:20261227T090000', BERLIN_TIME + '20261228T180000',
          'DUE;TZID=Europe/Berlin:20261228T180000', 'STATUS:NEEDS-ACTION', 'END:VTODO'])),
    ('DUE a day after DTSTART, RDATE', 'Bericht abgeben',
     ics(['BEGIN:VTODO', 'UID:c21', 'DTSTAMP:20261201T080000Z', 'SUMMARY:Bericht abgeben', BERLIN_TIME + '20261220T100000',
          'DUE;TZID=Europe/Berlin:20261221T120000', 'RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=2',
          'RDATE;TZID=Europe/Berlin:20261223T100000', 'STATUS:NEEDS-ACTION', 'END:VTODO'])),
    # instances changed on their own are checked off in the order they are due, each as itself
    ('daily, an instance moved two days earlier', 'Muell rausbringen',
     daily_with_override('c32', 'Muell rausbringen', '23', ['DTSTART;TZID=Europe/Berlin:20261221T080000',
                                                          'DUE;TZID=Europe/Berlin:20261221T080000', 'STATUS:NEEDS-ACTION'])),
    ('daily, an instance cancelled', 'Papier rausbringen',
     daily_with_override('c33', 'Papier rausbringen', '21', ['STATUS:CANCELLED'])),
    ('daily, an instance moved past two others', 'Glas wegbringen',
     daily_with_override('c34', 'Glas wegbringen', '21', ['DTSTART;TZID=Europe/Berlin:20261223T180000',
                                                         'DUE;TZID=Europe/Berlin:20261223T180000', 'STATUS:NEEDS-ACTION'])),
    # a range another client closed closes every later instance with it
    ('daily, a range completed', 'Kompost leeren', daily_with_ranges('c35', 'Kompost leeren', [('22', 1, True, 'COMPLETED')])),
    ('daily, a range cancelled', 'Hof kehren', daily_with_ranges('c36', 'Hof kehren', [('22', 1, True, 'CANCELLED')])),
    ('daily, a range completed, a later one open', 'Post holen',
     daily_with_ranges('c37', 'Post holen', [('22', 1, True, 'COMPLETED'), ('24', 2, True, 'NEEDS-ACTION')])),
    ('daily, a range open, a later one completed', 'Vogel füttern',
     daily_with_ranges('c38', 'Vogel füttern', [('21', 1, True, 'NEEDS-ACTION'), ('24', 1, True, 'COMPLETED')])),
    ('daily, a range completed, a later single of higher SEQUENCE', 'Hund ausführen',
     daily_with_ranges('c39', 'Hund ausführen', [('22', 1, True, 'COMPLETED'), ('24', 2, False, 'NEEDS-ACTION')])),
    ('daily, a range completed over an older single', 'Tee kochen',
     daily_with_ranges('c40', 'Tee kochen', [('24', 0, False, 'NEEDS-ACTION'), ('22', 1, True, 'COMPLETED')])),
]


def overrides(instances):
    """A daily choir rehearsal at 18:00 and overrides of its instance of 22.12: (SEQUENCE, day, hour, name) each."""
    lines = ['BEGIN:VEVENT', 'UID:ov', 'DTSTAMP:20261201T080000Z', 'DTSTART;TZID=Europe/Berlin:20261221T180000',
             'DTEND;TZID=Europe/Berlin:20261221T190000', 'RRULE:FREQ=DAILY;COUNT=5', 'SUMMARY:Chorprobe', 'END:VEVENT']
    for sequence, day, hour, name in instances:
        lines += ['BEGIN:VEVENT', 'UID:ov', 'DTSTAMP:20261201T080000Z', 'SEQUENCE:%d' % sequence,
                  'RECURRENCE-ID;TZID=Europe/Berlin:20261222T180000', 'DTSTART;TZID=Europe/Berlin:202612%dT%02d0000' % (day, hour),
                  'DTEND;TZID=Europe/Berlin:202612%dT%02d3000' % (day, hour), 'SUMMARY:Chorprobe ' + name, 'END:VEVENT']
    return ics(lines)


def cancelled_range():
    """The choir rehearsal with its instances from 23.12. on cancelled by a range."""
    return overrides([]).replace('END:VCALENDAR', '\r\n'.join([
        'BEGIN:VEVENT', 'UID:ov', 'DTSTAMP:20261201T080000Z', 'SEQUENCE:1',
        'RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20261223T180000', 'DTSTART;TZID=Europe/Berlin:20261223T180000',
        'DTEND;TZID=Europe/Berlin:20261223T190000', 'SUMMARY:Chorprobe', 'STATUS:CANCELLED', 'END:VEVENT', 'END:VCALENDAR']))


# the highest SEQUENCE neither first nor last in the file
OVERRIDE_CASES = [
    ('event, a range cancelled', cancelled_range()),
    ('overrides SEQUENCE 0/1/2, same day', overrides([(1, 22, 19, 'eins'), (2, 22, 20, 'zwei'), (0, 22, 18, 'null')])),
    ('overrides SEQUENCE 0/1/2, moved a day', overrides([(1, 22, 19, 'eins'), (2, 23, 20, 'zwei'), (0, 22, 18, 'null')])),
    ('overrides SEQUENCE 2/0/1, lower moved', overrides([(2, 22, 20, 'zwei'), (0, 24, 18, 'null'), (1, 23, 19, 'eins')])),
]
AGENDA_DAYS = [datetime.date(2026, 12, d) for d in range(21, 26)]


def utc_text(v):
    return v.astimezone(datetime.timezone.utc).isoformat() if isinstance(v, datetime.datetime) and v.tzinfo else v.isoformat()


def closed(c):
    return str(c.get('STATUS', '')).upper() in ('COMPLETED', 'CANCELLED')


def in_force(cal, component, expanded):
    """The expanded components an RFC 5545 reader keeps: a range (RANGE=THISANDFUTURE) done or cancelled closes its
    instance and every later one up to the next range, except an instance's own override of higher SEQUENCE."""
    ranges = sorted((utc_text(c['RECURRENCE-ID'].dt), int(c.get('SEQUENCE', 0)), closed(c)) for c in cal.walk(component)
                    if 'RECURRENCE-ID' in c and str(c['RECURRENCE-ID'].params.get('RANGE', '')).upper() == 'THISANDFUTURE')
    kept = []
    for c in expanded:
        own = c.get('RECURRENCE-ID')
        at = utc_text(own.dt if own is not None else c['DTSTART'].dt)
        governing = [r for r in ranges if r[0] <= at][-1:]
        if governing and governing[0][2] and governing[0][0] != at and (
                own is None or int(c.get('SEQUENCE', 0)) < governing[0][1]):
            continue
        kept.append(c)
    return kept


def instants(text, component):
    """The expansion's starts, as text, in order."""
    cal = icalendar.Calendar.from_ical(text)
    out = []
    for c in in_force(cal, component, recurring_ical_events.of(cal, components=[component]).between(*WINDOW)):
        if component == 'VTODO' and closed(c):
            continue
        v = c['DTSTART'].dt
        out.append((v.isoformat() if isinstance(v, datetime.datetime) and v.tzinfo is None else
                    v.astimezone(datetime.timezone.utc).isoformat() if isinstance(v, datetime.datetime) else v.isoformat(),
                    str(c.get('SUMMARY', ''))))
    return sorted(set(out)) if component == 'VTODO' else sorted(out)


def epoch(start):
    """A start as todoman shows its due: seconds, a day at midnight and a floating time in Berlin."""
    moment = datetime.datetime.fromisoformat(start)
    return int((moment if moment.tzinfo else moment.replace(tzinfo=zoneinfo.ZoneInfo('Europe/Berlin'))).timestamp())


def own_start(text):
    """The to-do's DTSTART as the expansion writes a start (an extra date may come before it)."""
    v = icalendar.Calendar.from_ical(text).walk('VTODO')[0]['DTSTART'].dt
    return v.astimezone(datetime.timezone.utc).isoformat() if isinstance(v, datetime.datetime) and v.tzinfo else v.isoformat()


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


# how a check-off is asked, by the title's language
ASKED = {'Water the plants': ('en_US.UTF-8', 'Check off %s'), 'Ringa banken': ('sv_SE.UTF-8', 'Bocka av %s')}


def environment(home, lang='de_DE.UTF-8'):
    env = {k: v for k, v in os.environ.items() if not k.startswith(('XDG_', 'DBUS_', 'DISPLAY', 'WAYLAND', 'VELMORA_', 'LC_', 'LANG'))}
    env.update(HOME=home, XDG_RUNTIME_DIR=home + '/run', TZ='Europe/Berlin', LANG=lang, LC_ALL=lang, LANGUAGE=lang.split('.')[0], VELMORA_LM_BACKEND='scripted', VELMORA_LM_SCRIPT=home + '/script.json',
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
    # it lists an instance changed on its own as a to-do of its own: the series is the one read first
    return {t['summary']: t for t in sorted(json.loads(p.stdout or b'[]'), key=lambda t: -t['id'])}, ''


def khal_complaints(env):
    p = subprocess.run(['khal', 'list', '2026-12-01', '400d'], env=peer(env), capture_output=True, timeout=60)
    return (p.stdout + p.stderr).decode('utf-8', 'replace').strip() if p.returncode or p.stderr.strip() else ''


MONTHS = {m: i + 1 for names in (
    ['januar', 'februar', 'märz', 'april', 'mai', 'juni', 'juli', 'august', 'september', 'oktober', 'november', 'dezember'],
    ['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august', 'september', 'october', 'november',
     'december'],
    ['januari', 'februari', 'mars', 'april', 'maj', 'juni', 'juli', 'augusti', 'september', 'oktober', 'november',
     'december']) for i, m in enumerate(names)}
DUE_AGAIN = re.compile(r'(?:Wieder fällig|Due again|Förfaller igen): \w+,? (?:(\d+)\.? (\w+)|(\w+) (\d+))(?:,? (\d{4}))?'
                       r'(?:,? (?:um |at )?(\d{1,2}):(\d\d)(?:\W([AP]M))?)?')


def due_again(answer, year):
    """The day and time the answer says the to-do is due again: (date, 'HH:MM' or None), or None."""
    m = DUE_AGAIN.search(answer)
    if not m:
        return None
    day, month = (m.group(1), m.group(2)) if m.group(1) else (m.group(4), m.group(3))
    when = datetime.date(int(m.group(5) or year), MONTHS[month.lower()], int(day))
    if not m.group(6):
        return when, None
    hour = int(m.group(6)) % 12 + (12 if m.group(8) == 'PM' else 0) if m.group(8) else int(m.group(6))
    return when, '%02d:%s' % (hour, m.group(7))


def shown_due(start, lasting):
    """An instance's due as the answer shows it in Berlin: (date, 'HH:MM' or None)."""
    if 'T' not in start:
        return datetime.date.fromisoformat(start) + lasting, None
    moment = datetime.datetime.fromisoformat(start) + lasting
    if moment.tzinfo:
        moment = moment.astimezone(zoneinfo.ZoneInfo('Europe/Berlin'))
    return moment.date(), moment.strftime('%H:%M')


def lasting_of(text):
    """From a to-do's start to its due."""
    todo = icalendar.Calendar.from_ical(text).walk('VTODO')[0]
    start = todo['DTSTART'].dt
    return (todo['DUE'].dt - start) if 'DUE' in todo else datetime.timedelta(0)


# Fields todoman may show changed by a check-off: the to-do's times, its completion, and the record of the change.
MOVED = {'due', 'start', 'completed', 'completed_at', 'percent', 'status', 'last_modified', 'sequence', 'id'}


def check_todo(velmora, tmp, title, text):
    """{peer: first difference ('' when it agrees)} over every check-off, and the number of instances."""
    uid = re.search(r'UID:(\S+)', text).group(1)
    home, path = world(tmp, uid, text)
    lang, request = ASKED.get(title, ('de_DE.UTF-8', 'Hake %s ab'))
    env = environment(home, lang)
    expected = instants(text, 'VTODO')
    start = own_start(text)
    found = {'recurring-ical-events': '', 'todoman': '', 'khal': '', 'due again': ''}
    lasting = lasting_of(text)
    before, err = todoman(env)
    if before is None:
        found['todoman'] = 'rejects the original: ' + err
    for k in range(1, len(expected) + 1):
        answer = ask(velmora, env, request % title)
        said = answer.splitlines()[0] if answer else ''
        now = open(path, newline='').read()
        try:
            got = instants(now, 'VTODO')
        except Exception as e:  # a file the peer cannot read at all
            got = 'fails: %s' % e
        # the answer names the next open instance's due, and none after the last
        # a day of this year is shown without its year
        said_due = due_again(answer, datetime.date.today().year)
        wanted_due = shown_due(expected[k][0], lasting) if k < len(expected) else None
        if said_due != wanted_due and not found['due again']:
            found['due again'] = 'after %d: says %s, the next open instance is due %s' % (k, said_due, wanted_due)
        if got != expected[k:] and not found['recurring-ical-events']:
            found['recurring-ical-events'] = 'after %d ("%s"): open %s, expected %s' % (
                k, said, got if isinstance(got, str) else [g[0] for g in got], [e[0] for e in expected[k:]])
        after, err = todoman(env) if before is not None else (None, '')
        if before is not None and not found['todoman']:
            found['todoman'] = todoman_difference(before.get(title, {}), (after or {}).get(title), err,
                                                  open_overridden(now), expected, start, k)
        if not found['khal'] and (complaint := khal_complaints(env)):
            found['khal'] = 'after %d: %s' % (k, complaint[:200])
    return found, len(expected)


def open_overridden(text):
    """The instances whose changed copies are still open, as the expansion writes a start."""
    out = []
    for c in icalendar.Calendar.from_ical(text).walk('VTODO'):
        if 'RECURRENCE-ID' in c and str(c.get('STATUS', '')).upper() not in ('COMPLETED', 'CANCELLED'):
            v = c['RECURRENCE-ID'].dt
            out.append((v.astimezone(datetime.timezone.utc).isoformat() if isinstance(v, datetime.datetime) and v.tzinfo
                        else v.isoformat(), ''))
    return out


def todoman_difference(before, after, err, written, expected, start, k):
    """What todoman reads differently after check-off k than the change explains ('' for nothing).  todoman reads no
    recurrence: it shows the to-do's own DUE, which may stand on a later instance with extra dates before it, or on the
    time its rule writes for an instance whose changed copy is still open (`written` beside the open ones)."""
    if after is None:
        return 'after %d: does not read it %s' % (k, err)
    left = expected[k:]
    lasting = before['due'] - epoch(start)  # from the start to the due time
    changed = {f for f in set(before) | set(after) if before.get(f) != after.get(f)} - MOVED
    if changed:
        return 'after %d: shows %s changed' % (k, sorted(changed))
    if (not left) != bool(after.get('completed')):
        return 'after %d: completed=%s' % (k, after.get('completed'))
    if left and after.get('due') not in {epoch(t) + lasting for t, _ in left + written}:
        return 'after %d: due %s, not an open instance' % (k, after.get('due'))
    return ''


def agenda(text):
    """recurring-ical-events' events by day in Berlin: [(HH:MM, title)] each."""
    days = {d: [] for d in AGENDA_DAYS}
    cal = icalendar.Calendar.from_ical(text)
    for c in in_force(cal, 'VEVENT', recurring_ical_events.of(cal).between(*WINDOW)):
        if closed(c):
            continue
        start = c['DTSTART'].dt.astimezone(zoneinfo.ZoneInfo('Europe/Berlin'))
        if start.date() in days:
            days[start.date()].append((start.strftime('%H:%M'), str(c['SUMMARY'])))
    return {d: sorted(v) for d, v in days.items()}


def check_overrides(velmora, tmp, text):
    home, path = world(tmp, 'ov', text)
    env = environment(home)
    found = {'recurring-ical-events': '', 'todoman': '-', 'khal': '-', 'due again': '-'}
    khal_days = []
    for day, expected in agenda(text).items():
        answer = ask(velmora, env, 'Was steht am %s im Kalender?' % day.strftime('%d.%m.%Y'))
        ours = sorted((t, n) for n, t in re.findall(r'• (Chorprobe(?: \w+)?) – (\d\d:\d\d)', answer))
        if ours != expected and not found['recurring-ical-events']:
            found['recurring-ical-events'] = '%s: Velmora lists %s, it %s' % (day, ours, expected)
        out = subprocess.run(['khal', 'list', day.isoformat(), day.isoformat()], env=peer(env), capture_output=True, timeout=60)
        theirs = sorted((t, n) for t, n in re.findall(r'(\d\d:\d\d)-\d\d:\d\d (Chorprobe(?: \w+)?)', out.stdout.decode()))
        if theirs != expected:
            khal_days.append('%s %s' % (day.strftime('%d.%m.'), theirs))
    # khal keeps the override last in the file, whatever its SEQUENCE: shown, not judged
    if khal_days:
        found['khal'] = '(differs: %s)' % '; '.join(khal_days)
    return found, sum(len(v) for v in agenda(text).values())


PEERS = ['recurring-ical-events', 'todoman', 'khal', 'due again']


def verdict(difference):
    return 'agree' if not difference else '-' if difference == '-' else 'shown' if difference.startswith('(') else 'disagree'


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
        for name, text in OVERRIDE_CASES:
            if not wanted or name in wanted:
                rows.append((name,) + check_overrides(velmora, tmp, text))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    width = max(len(r[0]) for r in rows)
    print('%-*s  %9s  %-21s  %-8s  %-8s  %-9s' % (width, 'case', 'instances', *PEERS))
    for name, found, n in rows:
        print('%-*s  %9d  %-21s  %-8s  %-8s  %-9s' % (width, name, n, *[verdict(found[p])[:8] if p != PEERS[0] else verdict(found[p])
                                                                         for p in PEERS]))
    notes = [(name, p, found[p]) for name, found, n in rows for p in PEERS if found[p] and found[p] != '-']
    for name, p, difference in notes:
        print('%s, %s: %s' % (name, p, difference))
    return 1 if any(verdict(d) == 'disagree' for _, _, d in notes) else 0


if __name__ == '__main__':
    sys.exit(main())
