#include "core/TextFolding.h"

#include <QList>
#include <QString>

namespace peregra::server {

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string caseFolded(std::string_view text) { return fromUtf8(text).toCaseFolded().toStdString(); }

std::string userNameKey(std::string_view name) {
    // Folding may undo the composition (and a compatibility form may fold to one), so the text
    // is normalised on both sides of it.
    return fromUtf8(name)
        .normalized(QString::NormalizationForm_KC)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_KC)
        .toStdString();
}

std::string userNameProblem(std::string_view name, std::size_t maxBytes) {
    const auto shape =
        "A user name is 1 to " + std::to_string(maxBytes) + " characters without surrounding blanks.";
    if (name.empty() || name.size() > maxBytes) return shape;
    const auto hidden =
        "A user name may not hold control or format characters (such as a line break or a "
        "zero-width space).";
    // Qt's decoder drops a byte order mark in front, a format character like any other.
    if (name.rfind("\xEF\xBB\xBF", 0) == 0) return hidden;
    const auto text = fromUtf8(name);
    for (const auto code : text.toUcs4()) {
        switch (QChar::category(code)) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return hidden;
            default:
                break;
        }
    }
    // Judged on the mapped form too, where a no-break or ideographic space is a blank.
    const auto mapped = text.normalized(QString::NormalizationForm_KC);
    if (text.front().isSpace() || text.back().isSpace() || mapped.isEmpty() || mapped.front().isSpace() ||
        mapped.back().isSpace()) {
        return shape;
    }
    return {};
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++count;
    }
    return count;
}

std::string searchFolded(std::string_view text) {
    const auto decomposed = fromUtf8(text).normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const auto code : decomposed.toUcs4()) {
        const auto category = QChar::category(code);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing) {
            continue;
        }
        const auto point = static_cast<char32_t>(code);
        kept.append(QString::fromUcs4(&point, 1));
    }
    return kept.toCaseFolded().toStdString();
}

}  // namespace peregra::server
