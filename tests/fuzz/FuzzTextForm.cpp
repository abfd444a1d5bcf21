// The component text form reader on any bytes: it either raises EReadError or
// gives a tree whose text reads back and writes the same text again; and the
// tree turns into components (generic ones) and back without change.
#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TTextForm.h"

#include <cstdlib>
#include <memory>

namespace {

// What a component keeps of an object: no "inherited", no position.
void AsComponents(TStreamObject& O)
{
    RegisterGenericClass(O.ClassName);
    O.ClassName = FindClass(O.ClassName)->ClassName; // as registered, whatever case the text used
    O.Start = TStreamObject::skObject;
    O.Position.reset();
    for (TStreamObject& C : O.Children)
        AsComponents(C);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Text = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TStreamObject Tree;
    try {
        Tree = TTextForm::Read(Text);
    } catch (const EReadError&) {
        return 0;
    }
    const QByteArray Written = TTextForm::Write(Tree);
    QByteArray Again;
    try {
        Again = TTextForm::Write(TTextForm::Read(Written));
    } catch (const EReadError& E) {
        std::fprintf(stderr, "written text does not read back: %s\n", E.what());
        std::abort();
    }
    if (Again != Written) {
        std::fprintf(stderr, "written text is not stable\n");
        std::abort();
    }
    // Through components: every class read is a generic stand-in.
    TStreamObject Plain = TTextForm::Read(Written);
    AsComponents(Plain);
    const QByteArray PlainText = TTextForm::Write(Plain);
    std::unique_ptr<TComponent> C(TComponentStream::FromObject(Plain));
    if (const QByteArray Back = TComponentStream::ComponentToText(*C); Back != PlainText) {
        std::fprintf(stderr, "component text differs from the tree's:\n%s\n----\n%s\n", PlainText.constData(),
                     Back.constData());
        std::abort();
    }
    return 0;
}
