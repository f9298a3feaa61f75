/*
 * Turns bytes into text through an ICU converter picked by code page number. A converter that will
 * not open gives way to cp1252, and where that is missing too, or the conversion fails, each byte
 * becomes the Latin-1 character of the same value.
 */
#include "platform/richtext/CodePage.h"

#include <QHash>
#include <memory>
#include <unicode/ucnv.h>

namespace {
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open(const QByteArray& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

QByteArray converterName(int codePage) {
    if (codePage == 10000)
        return "macintosh";
    return "cp" + QByteArray::number(codePage);
}
}

namespace CodePage {

QString decode(const QByteArray& bytes, int codePage) {
    Converter converter = open(converterName(codePage));
    if (!converter)
        converter = open("cp1252");
    if (!converter || bytes.isEmpty())
        return QString::fromLatin1(bytes);
    // Room for two UTF-16 units per byte; a result that needed more would come back as a failure
    // and take the Latin-1 path below.
    QString text(bytes.size() * 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                         int32_t(text.size()), bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    text.truncate(length);
    return text;
}

int ofCharset(int charset) {
    static const QHash<int, int> pages{
        {77, 10000}, {128, 932}, {129, 949}, {134, 936}, {136, 950}, {161, 1253}, {162, 1254},
        {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
    };
    // 204 gives 1251; a charset not listed gives 0.
    return pages.value(charset, 0);
}

}
