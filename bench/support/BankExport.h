#pragma once

#include <QByteArray>
#include <QFile>
#include <QLatin1String>
#include <QString>

// A bank's export of rowCount card payments and incomes over a year, in eight categories,
// with a running balance: the table the table benches read, sort and sum.
inline QByteArray bankExport(int rowCount) {
    static const char* categories[] = {"Food", "Rent", "Leisure", "Travel", "Health", "Insurance", "Gifts", "Income"};
    QByteArray csv = "Date,Description,Category,Amount,Balance\n";
    csv.reserve(rowCount * 64);
    double balance = 5000;
    for (int row = 0; row < rowCount; ++row) {
        const double amount = (row % 7 == 0 ? 1 : -1) * ((row * 7919) % 90000) / 100.0;
        balance += amount;
        csv += QStringLiteral("2024-%1-%2,Card payment %3 Market Street,%4,%5,%6\n")
                   .arg(row % 12 + 1, 2, 10, QLatin1Char('0'))
                   .arg(row % 28 + 1, 2, 10, QLatin1Char('0'))
                   .arg(row)
                   .arg(QLatin1String(categories[row % 8]))
                   .arg(amount, 0, 'f', 2)
                   .arg(balance, 0, 'f', 2)
                   .toUtf8();
    }
    return csv;
}

// Writes that export to path; false when it could not be written.
inline bool writeBankExport(const QString& path, int rowCount) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bankExport(rowCount)) >= 0 && file.flush();
}
