#!/usr/bin/python3
"""Compares an imported jobs table, read with dbfread, with the fields the
registry generator wrote as CSV. Exit status 0 when every record matches."""
import csv
import datetime
import sys

from dbfread import DBF


def expected_date(text, default=None):
    try:
        return datetime.datetime.strptime(text, "%m/%d/%y").date()
    except ValueError:
        return default


def main(dbf_path, csv_path):
    table = list(DBF(dbf_path, encoding="latin-1", char_decode_errors="strict"))
    with open(csv_path, newline="") as f:
        rows = list(csv.DictReader(f))
    bad = []
    if len(table) != len(rows):
        bad.append("records: %d, announcements: %d" % (len(table), len(rows)))
    for n, (got, want) in enumerate(zip(table, rows), 1):
        checks = {
            "TITLE": (got["TITLE"], want["TITLE"].rstrip()),
            "MGMT": (got["MGMT"], want["MGMT"] == "True"),
            "AREA": (got["AREA"], want["AREA"].rstrip()),
            "GRADE1": (got["GRADE1"] or 0, int(want["GRADE1"])),
            "GRADE2": (got["GRADE2"] or 0, int(want["GRADE2"])),
            "ANNOUNCENO": (got["ANNOUNCENO"], want["ANNOUNCENO"]),
            "NO_JOBS": (got["NO_JOBS"], int(want["NO_JOBS"])),
            "DATE1": (got["DATE1"], expected_date(want["DATE1"])),
            "DATE2": (got["DATE2"], expected_date(want["DATE2"], datetime.date(1999, 1, 1))),
            "PHONE": (got["PHONE"], want["PHONE"].rstrip()),
            "CONTACT": (got["CONTACT"], want["CONTACT"]),
            "REMARKS": ((got["REMARKS"] or "").replace("\x8d ", " ").strip(), want["REMARKS"]),
            "MARKED": (got["MARKED"] or False, False),
            "ORDER": (got["ORDER"] or 0, 0),
        }
        for i in range(1, 6):
            f = "ADDR%d" % i
            checks[f] = (got[f], want[f].rstrip())
        for field, (g, w) in checks.items():
            if g != w:
                bad.append("record %d %s: %r, expected %r" % (n, field, g, w))
    for line in bad[:20]:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
