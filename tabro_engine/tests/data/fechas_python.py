#!/usr/bin/env python3
"""Reference values of the calendar from Python's datetime and calendar modules.

Prints one line per case, fields separated by blanks:
  D y m d days weekday            days since 1970-01-01, weekday 1 = Monday
  M y m d k y2 m2 d2 e2           the date k months later (day kept or lowered), and
                                  the last day e2 of that month
  L y m d y2 m2 d2 n              Monday-to-Friday days from the first date to the
                                  second, both included, negative when backwards
"""
import calendar
import datetime
import random

EPOCA = datetime.date(1970, 1, 1)
rng = random.Random(20261117)

fechas = [datetime.date(1970, 1, 1), datetime.date(1969, 12, 31), datetime.date(1, 1, 1),
          datetime.date(9999, 12, 31), datetime.date(2000, 2, 29), datetime.date(1900, 2, 28),
          datetime.date(2024, 1, 31), datetime.date(2026, 11, 20), datetime.date(1600, 3, 1)]
for anio in (1900, 2000, 2023, 2024, 2100, 2400):
    for mes in range(1, 13):
        fechas.append(datetime.date(anio, mes, calendar.monthrange(anio, mes)[1]))
while len(fechas) < 400:
    fechas.append(datetime.date.fromordinal(rng.randint(1, datetime.date(9999, 12, 31).toordinal())))

for f in fechas:
    print("D", f.year, f.month, f.day, (f - EPOCA).days, f.isoweekday())

for f in fechas:
    for k in (0, 1, -1, 2, 11, 12, 13, -13, 25, -240, rng.randint(-3000, 3000)):
        t = f.year * 12 + (f.month - 1) + k
        anio, mes = divmod(t, 12)
        mes += 1
        if not 1 <= anio <= 9999:
            continue
        ultimo = calendar.monthrange(anio, mes)[1]
        print("M", f.year, f.month, f.day, k, anio, mes, min(f.day, ultimo), ultimo)

def laborables(a, b):
    paso = 1 if b >= a else -1
    n = sum(1 for i in range(abs((b - a).days) + 1)
            if (a + datetime.timedelta(days=i * paso)).weekday() < 5)
    return n if b >= a else -n

inicio = datetime.date(2026, 11, 2)
for i in range(21):
    for j in range(21):
        a = inicio + datetime.timedelta(days=i)
        b = inicio + datetime.timedelta(days=j)
        print("L", a.year, a.month, a.day, b.year, b.month, b.day, laborables(a, b))
for _ in range(200):
    a = datetime.date.fromordinal(rng.randint(700000, 760000))
    b = a + datetime.timedelta(days=rng.randint(-800, 800))
    print("L", a.year, a.month, a.day, b.year, b.month, b.day, laborables(a, b))
