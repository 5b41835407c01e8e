#!/usr/bin/env python3
"""The peer of our CSV export: python3-dbfread reads the table, Python's csv module writes it.

Usage: peer_dbfread_csv.py TABLE.dbf OUT.csv   -- prints the wall and CPU seconds it took.
"""
import csv
import sys
import time

from dbfread import DBF


def main():
    source, target = sys.argv[1], sys.argv[2]
    start = time.perf_counter()
    cpu = time.process_time()
    table = DBF(source, load=False)
    with open(target, "w", newline="", encoding="cp1250", errors="replace") as out:
        writer = csv.writer(out, delimiter=";")
        writer.writerow(table.field_names)
        for record in table:
            writer.writerow(record.values())
    print(f"{time.perf_counter() - start:.3f} {time.process_time() - cpu:.3f}")


if __name__ == "__main__":
    main()
