#!/usr/bin/python3
"""Writes a sample job-opportunity registry: invented announcements in the
registry's fixed-column text format, lines ended by CR LF.

    make_registry.py [COUNT [OUTPUT]] [--csv FILE] [--seed N] [--date MM/DD/YY]

COUNT defaults to 300 announcements, OUTPUT to wao.txt beside this script.
The same seed gives the same file. --csv also writes the announcements'
fields as CSV (one row per announcement), for loading into other tools.
"""
import argparse
import csv
import datetime
import os
import random

WIDTH = 79
SEPARATOR = "-" * WIDTH

TITLES = [
    "PROGRAM ANALYST", "CONTRACT SPECIALIST", "ENGINEERING TECHNICIAN",
    "CIVIL ENGINEER", "HYDROLOGIST", "WILDLIFE BIOLOGIST", "ACCOUNTANT",
    "AUDITOR", "BUDGET ANALYST", "COMPUTER SPECIALIST", "PARK RANGER",
    "FORESTRY TECHNICIAN", "CLERK-TYPIST", "SECRETARY (OFFICE AUTOMATION)",
    "PERSONNEL ASSISTANT", "LEGAL ASSISTANT", "GEOLOGIST", "CARTOGRAPHER",
    "PHYSICAL SCIENTIST", "MEDICAL CLERK", "NURSE", "PHARMACIST",
    "ELECTRICIAN", "MOTOR VEHICLE OPERATOR", "MAIL CLERK", "LIBRARIAN",
    "PUBLIC AFFAIRS SPECIALIST", "CLAIMS EXAMINER", "TAX EXAMINER",
    "REALTY SPECIALIST", "SAFETY ENGINEER", "CHEMIST", "STATISTICIAN",
    "INFORMATION RECEPTIONIST", "SUPPLY TECHNICIAN", "RANGELAND SCIENTIST",
]
MANAGEMENT_TITLES = [
    "SUPERVISORY CONTRACT SPECIALIST", "SUPV PERSONNEL MGMT SPECIALIST",
    "CHIEF, BUDGET BRANCH", "PROGRAM MANAGER", "DIRECTOR, FIELD OPERATIONS",
    "NURSE (MANAGER)", "EQUAL OPPORTUNITY ADVISOR", "TEAM LEADER, CLAIMS",
    "ADMINISTRATIVE OFFICER", "PROJECT COORDINATOR", "SUPERVISORY HYDROLOGIST",
    "ASST DIR. OF FACILITIES", "SAFETY OFFCR", "FACILITY MGMT SPECIALIST",
]
# Titles in small letters are not management titles, whatever they say.
MIXED_TITLES = ["Office manager trainee", "Records supervisor aide"]

SERIES = {
    "PROGRAM ANALYST": "0343", "CONTRACT SPECIALIST": "1102", "CIVIL ENGINEER": "0810",
    "HYDROLOGIST": "1315", "ACCOUNTANT": "0510", "AUDITOR": "0511", "BUDGET ANALYST": "0560",
    "COMPUTER SPECIALIST": "0334", "PARK RANGER": "0025", "CLERK-TYPIST": "0322",
    "GEOLOGIST": "1350", "CHEMIST": "1320", "STATISTICIAN": "1530", "NURSE": "0610",
}

AGENCIES = [
    "DEPT OF THE INTERIOR", "BUREAU OF RECLAMATION", "US GEOLOGICAL SURVEY",
    "FOREST SERVICE", "DEPT OF VETERANS AFFAIRS", "SOCIAL SECURITY ADMIN",
    "INTERNAL REVENUE SERVICE", "DEPT OF ENERGY", "NATIONAL PARK SERVICE",
    "ARMY CORPS OF ENGINEERS", "GENERAL SERVICES ADMIN", "FISH AND WILDLIFE SERVICE",
    "BUREAU OF LAND MANAGEMENT", "ENVIRONMENTAL PROTECTION AG", "DEPT OF TRANSPORTATION",
    "FEDERAL AVIATION ADMIN", "DEPT OF AGRICULTURE", "MINERALS MANAGEMENT SVC",
]
OFFICES = [
    "PERSONNEL OFFICE", "HUMAN RESOURCES DIVISION", "ATTN: STAFFING UNIT",
    "SERVICING PERSONNEL OFFICE", "REGIONAL OFFICE", "EMPLOYMENT BRANCH",
]
STREETS = [
    "PO BOX 25007", "1961 STOUT ST RM 440", "BLDG 20 DENVER FED CENTER",
    "12345 W ALAMEDA PKWY", "PO BOX 2587", "740 SIMMS ST", "125 S STATE ST RM 2101",
    "1849 C ST NW", "PO BOX 11208", "600 17TH ST STE 800",
]
# (city line, city, state, zip): state and ZIP written together, as the
# registry writes them, or apart, or missing.
CITIES = [
    ("DENVER", "CO", "80225"), ("LAKEWOOD", "CO", "80228"), ("GOLDEN", "CO", "80401"),
    ("COLORADO SPRINGS", "CO", "80914"), ("FORT COLLINS", "CO", "80521"),
    ("BOULDER", "CO", "80305"), ("CHEYENNE", "WY", "82001"), ("CASPER", "WY", "82601"),
    ("SALT LAKE CITY", "UT", "84101"), ("BILLINGS", "MT", "59101"),
    ("ALBUQUERQUE", "NM", "87102"), ("AUSTIN", "TX", "78701"), ("OMAHA", "NE", "68102"),
    ("RAPID CITY", "SD", "57701"), ("BISMARCK", "ND", "58501"), ("GRAND JUNCTION", "CO", "81501"),
]
AREAS = [
    "DENVER METRO", "COLORADO", "NATIONWIDE", "ROCKY MTN REGION", "WY/MT",
    "LAKEWOOD CO", "FRONT RANGE", "UTAH", "WESTERN SLOPE", "FOUR STATES",
]
APPLICANTS = ["ALL SOURCES", "STATUS CANDIDATES", "CURRENT EMPLOYEES", "VETERANS ONLY"]
CONTACTS = [
    "J SMITH (303) 555-0110", "M GARCIA", "R OKAFOR (303) 555-0134", "L CHEN",
    "STAFFING SPECIALIST", "T NAKAMURA 555-0177", "PERSONNEL OFFICE", "K O'BRIEN",
]
REMARK_LINES = [
    "APPLICANTS MUST SUBMIT A COMPLETE APPLICATION PACKAGE.",
    "RELOCATION EXPENSES WILL NOT BE PAID.",
    "POSITION REQUIRES A VALID STATE DRIVER'S LICENSE.",
    "SELECTEE MAY BE REQUIRED TO WORK IRREGULAR HOURS.",
    "SECURITY CLEARANCE REQUIRED.",
    "FIELD WORK IN REMOTE AREAS, OVERNIGHT TRAVEL.",
    "TWO YEARS OF SPECIALIZED EXPERIENCE ARE REQUIRED.",
    "SUBMIT TRANSCRIPTS IF QUALIFYING ON EDUCATION.",
    "MULTIPLE VACANCIES MAY BE FILLED FROM THIS ANNOUNCEMENT.",
    "PART-TIME SCHEDULE, 32 HOURS PER WEEK.",
    "TEMPORARY APPOINTMENT NOT TO EXCEED ONE YEAR.",
    "PROMOTION POTENTIAL TO THE FULL PERFORMANCE LEVEL.",
]
NOTES = [
    "APPLY BY MAIL TO THE ADDRESS ABOVE.",
    "SEE FULL ANNOUNCEMENT AT THE PERSONNEL OFFICE.",
    "FORMS AVAILABLE AT ANY JOB INFORMATION CENTER.",
]


def put(line, col, text):
    """Places text at a 1-based column of a fixed-width line."""
    line = line.ljust(col - 1)
    return line[:col - 1] + text + line[col - 1 + len(text):]


def mdy(d):
    return d.strftime("%m/%d/%y")


def grade_text(rng, title):
    series = SERIES.get(title, "%04d" % rng.choice([301, 303, 318, 326, 341, 1101, 2210]))
    kind = rng.random()
    if kind < 0.40:
        low = rng.choice([5, 7, 9, 11])
        return "GS-%s-%02d/%02d" % (series, low, low + rng.choice([2, 3, 4])), low, None
    if kind < 0.55:
        low = rng.choice([4, 5, 6, 7])
        return "GS-%s-%d/%d" % (series, low, low + 2), low, None
    if kind < 0.70:
        low = rng.choice([11, 12])
        return "GS-%s-%d/%d" % (series, low, low + 1), low, None
    if kind < 0.92:
        g = rng.choice([9, 11, 12, 13, 14])
        return "GS-%s-%02d" % (series, g), g, g
    if kind < 0.97:
        g = rng.choice([5, 8, 10])
        return "WG-%s-%02d" % (rng.choice(["4749", "5703", "2805"]), g), g, g
    return rng.choice(["SES", "AD VARIES", "EXCEPTED"]), 0, 0


def city_text(rng, city, state, zipc):
    """The city line as the registry writes it, and as the jobs table keeps it."""
    def laid_out():
        head = "%s, %s" % (city, state)
        gap = max(0, min(5, 28 - len(head) - len(zipc)))
        return (head + " " * gap + zipc)[:28]
    kind = rng.random()
    if kind < 0.55:
        return "%s %s%s" % (city, state, zipc), laid_out()
    if kind < 0.70:
        return "%s %s%s %s" % (city, state, zipc, rng.choice(["F", "R"])), laid_out()
    if kind < 0.78:
        return "%s %s%s %s%d" % (city, state, zipc, rng.choice(["F", "R"]), rng.randint(1, 9)), laid_out()
    if kind < 0.88:
        line = "%s %s %s" % (city, state, zipc)
        return line, line
    line = "%s %s" % (city, state)
    return line, line


def announcement(rng, number, issue):
    """One announcement: its lines and the fields they hold."""
    r = rng.random()
    management = r < 0.15
    if management:
        title = rng.choice(MANAGEMENT_TITLES)
    elif r < 0.17:
        title = rng.choice(MIXED_TITLES)
    else:
        title = rng.choice(TITLES)
    grades, g1, g2 = grade_text(rng, title)
    if g2 is None:
        g2 = int(grades.rsplit("/", 1)[1])

    opens = issue - datetime.timedelta(days=rng.randint(0, 28))
    closes = issue + datetime.timedelta(days=rng.randint(7, 80))
    open_text = mdy(opens) if rng.random() > 0.03 else ""
    close_kind = rng.random()
    close_text = mdy(closes) if close_kind > 0.08 else ("OPEN" if close_kind > 0.04 else "")

    head = put(title[:38], 42, grades)
    head = put(head, 56, open_text.ljust(8))
    head = put(head, 65, close_text)
    lines = [head.rstrip()]

    lines.append("  %s, %s" % (rng.choice(["FULL-TIME PERMANENT", "TEMPORARY NTE 1 YEAR",
                                             "PART-TIME PERMANENT", "SEASONAL"]),
                                 rng.choice(APPLICANTS)))
    area = rng.choice(AREAS)
    openings_kind = rng.random()
    if openings_kind < 0.75:
        openings = rng.randint(1, 12)
        openings_text = "%3d" % openings
    elif openings_kind < 0.9:
        openings, openings_text = 99, "MANY"
    else:
        openings, openings_text = 99, ""
    third = put("  WHO MAY APPLY: " + rng.choice(APPLICANTS), 52, area[:17])
    lines.append(put(third, 69, openings_text).rstrip())

    prefix = rng.choice(["DEN", "RMR", "WY", "CO", "VA-554", "FS-R2"])
    announce_no = "%s-%s-%03d" % (prefix, issue.strftime("%y"), number % 1000)
    city, state, zipc = rng.choice(CITIES)
    n_addr = rng.choices([1, 2, 3, 4, 5], weights=[1, 3, 6, 4, 2])[0]
    pool = [rng.choice(AGENCIES), rng.choice(OFFICES), rng.choice(STREETS), rng.choice(STREETS)]
    city_line, city_kept = city_text(rng, city, state, zipc)
    address = pool[:n_addr - 1] + [city_line]
    kept = [a[:28] for a in address[:-1]] + [city_kept] + [""] * (5 - n_addr)

    lines.append(put(address[0][:28].ljust(28), 31, announce_no).rstrip())
    lines.append(address[1][:28] if n_addr > 1 else "")
    lines.extend(a[:28] for a in address[2:])

    phone = ""
    if rng.random() < 0.7:
        phone = rng.choice(["(303) 555-%04d", "  (303) 555-%04d TDD", "PH (307) 555-%04d",
                            "(800) 555-%04d 24 HOUR LINE"]) % rng.randint(100, 199)
        lines.append(phone)
        if rng.random() < 0.3:
            lines.append("")
    else:
        lines.append("")

    contact, remarks = "", []
    kind = rng.random()
    if kind < 0.45:
        contact = rng.choice(CONTACTS)
        remarks = rng.sample(REMARK_LINES, rng.randint(1, 4))
        lines.append("REMARKS/CONTACT: " + contact)
        lines.extend(remarks)
    elif kind < 0.85:
        remarks = rng.sample(REMARK_LINES, rng.randint(1, 3))
        lines.append("REMARKS: " + remarks[0])
        lines.extend("         " + t for t in remarks[1:])
    elif kind < 0.93:
        lines.extend(rng.sample(NOTES, rng.randint(1, 2)))
    lines.append(SEPARATOR)

    fields = {
        "TITLE": title[:38], "MGMT": management, "AREA": area[:17], "GRADE1": g1, "GRADE2": g2,
        "ANNOUNCENO": announce_no, "NO_JOBS": openings, "DATE1": open_text,
        "DATE2": close_text, "ADDR1": kept[0], "ADDR2": kept[1], "ADDR3": kept[2],
        "ADDR4": kept[3], "ADDR5": kept[4],
        "PHONE": phone.lstrip(" ")[:15], "CONTACT": contact, "REMARKS": " ".join(remarks),
    }
    return lines, fields


def header(issue):
    line = put(" JOB INFORMATION CENTER LISTING", 33, "FEDERAL ")
    line = put(line, 41, "JOB OPPORTUNITIES     ISSUED")
    line = put(line, 72, mdy(issue))
    return [line,
            " TITLE                                    SERIES-GRADE  OPENS    CLOSES",
            "=" * WIDTH]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("count", nargs="?", type=int, default=300)
    p.add_argument("output", nargs="?", default=os.path.join(here, "wao.txt"))
    p.add_argument("--csv", help="also write the fields as CSV to this file")
    p.add_argument("--seed", type=int, default=1993)
    p.add_argument("--date", default="01/09/26", help="issue date MM/DD/YY")
    a = p.parse_args()

    issue = datetime.datetime.strptime(a.date, "%m/%d/%y").date()
    rng = random.Random(a.seed)
    rows = []
    with open(a.output, "w", encoding="cp437", newline="") as out:
        out.write("\r\n".join(header(issue)) + "\r\n")
        for n in range(1, a.count + 1):
            lines, fields = announcement(rng, n, issue)
            out.write("\r\n".join(lines) + "\r\n")
            if a.csv:
                rows.append(fields)
    if a.csv:
        with open(a.csv, "w", newline="") as f:
            w = csv.DictWriter(f, fieldnames=list(rows[0].keys()) if rows else ["TITLE"])
            w.writeheader()
            w.writerows(rows)


if __name__ == "__main__":
    main()
