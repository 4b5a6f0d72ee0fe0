/*
 * Merges one client dataset into another by key. The destination's index fields, taken from each
 * source row as upper-cased text, fill a setKey search. Only rows that gotoKey cannot find are
 * appended, with the shared fields copied. The source's row and its controls are restored on
 * success and on failure.
 */
#include "framework/MesclaDataSet.h"

#include "platform/dataset/ClientDataSet.h"

namespace {

// Only the letters a to z are upper-cased, as the keys were written.
QString upperAscii(QString text)
{
    // Only ASCII letters change: 'ação' becomes 'AçãO'.
    for (QChar &c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return text;
}

} // namespace

void MesclaDataSet(ClientDataSet &origem, ClientDataSet &destino)
{
    const Bookmark lugar = origem.bookmark();
    origem.disableControls();
    try {
        const QStringList nomes = destino.indexFieldNames().split(u';', Qt::SkipEmptyParts);
        for (origem.first(); !origem.eof(); origem.next()) {
            destino.setKey();
            for (int i = 0; i < nomes.size(); ++i) {
                const QString nome = nomes[i].trimmed();
                // Index fields before the last may be absent from the source and are then left
                // unset in the key; the last goes through fieldByName, which raises when it is
                // absent.
                Field *campo = i + 1 < nomes.size() ? origem.findField(nome) : origem.fieldByName(nome);
                if (campo)
                    destino.fieldByName(nome)->setValue(upperAscii(campo->asString()));
            }
            if (destino.gotoKey())
                continue;
            destino.append();
            try {
                for (Field *alvo : destino.fields()) {
                    if (alvo->dataType() == FieldType::DataSet)
                        continue;
                    if (Field *fonte = origem.findField(alvo->fieldName()))
                        alvo->setValue(fonte->value());
                }
                destino.post();
            } catch (...) {
                destino.cancel();
                throw;
            }
        }
    } catch (...) {
        // A failure while the key is being built leaves SetKey state, which is cancelled before
        // rethrowing.
        if (destino.state() == ClientDataSet::State::SetKey)
            destino.cancel();
        if (origem.bookmarkValid(lugar))
            origem.gotoBookmark(lugar);
        origem.enableControls();
        throw;
    }
    if (origem.bookmarkValid(lugar))
        origem.gotoBookmark(lugar);
    origem.enableControls();
}
