// The tree from XmlLite, the system's own reader, which the cross build reaches without an import
// library: "CreateXmlReader" is taken from "xmllite.dll" at run time. Document type definitions are
// refused and the reader itself stops at the depth limit.

// windows.h first: the other system headers need its definitions.
// clang-format off
#include <windows.h>
// clang-format on

#include <shlwapi.h>
#include <xmllite.h>

#include <new>
#include <vector>

#include "platform/library.h"
#include "xml_tree.h"

namespace pemberly {
namespace {

// {7279FC81-709D-4095-B63D-69FE4B0D9030}: IXmlReader.
constexpr GUID kXmlReaderId = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

using CreateXmlReaderFn = HRESULT(WINAPI*)(REFIID id, void** reader, IMalloc* malloc);

template <class T>
struct Released {
  T* object = nullptr;
  ~Released() {
    if (object != nullptr) object->Release();
  }
};

// Where the reader stands in the text, as line and column.
struct TextPosition {
  UINT line = 0;
  UINT column = 0;
  bool operator==(const TextPosition&) const = default;
};

TextPosition PositionOf(IXmlReader* reader) {
  TextPosition position;
  reader->GetLineNumber(&position.line);
  reader->GetLinePosition(&position.column);
  return position;
}

// An element whose end is still to come.
struct OpenElement {
  Element* element;
  TextPosition start;
};

std::u16string Text(const wchar_t* text, UINT length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// The name of the node the reader stands on.
bool ReadName(IXmlReader* reader, std::u16string* name) {
  const wchar_t* text = nullptr;
  UINT length = 0;
  if (FAILED(reader->GetQualifiedName(&text, &length))) return false;
  *name = Text(text, length);
  return true;
}

// The attributes of the element the reader stands on; leaves the reader on the element.
bool ReadAttributes(IXmlReader* reader, Element& element) {
  for (HRESULT at = reader->MoveToFirstAttribute(); at == S_OK; at = reader->MoveToNextAttribute()) {
    const wchar_t* name = nullptr;
    UINT name_length = 0;
    const wchar_t* value = nullptr;
    UINT value_length = 0;
    if (FAILED(reader->GetQualifiedName(&name, &name_length)) || FAILED(reader->GetValue(&value, &value_length))) {
      return false;
    }
    element.AddAttribute(Text(name, name_length), Text(value, value_length));
  }
  return SUCCEEDED(reader->MoveToElement());
}

}  // namespace

uint32_t ParseDocument(std::span<const uint8_t> bytes, std::unique_ptr<Element>* root) {
  try {
    static const platform::Library library = platform::Library::Load(u"xmllite.dll");
    const auto create = library.Function<CreateXmlReaderFn>("CreateXmlReader");
    if (create == nullptr) return 31;
    Released<IStream> stream{SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()))};
    if (stream.object == nullptr) return 14;
    Released<IXmlReader> reader;
    if (FAILED(create(kXmlReaderId, reinterpret_cast<void**>(&reader.object), nullptr))) return 31;
    reader.object->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    reader.object->SetProperty(XmlReaderProperty_MaxElementDepth, kMaxXmlDepth);
    if (FAILED(reader.object->SetInput(stream.object))) return 13;

    std::unique_ptr<Element> tree;
    std::vector<OpenElement> open;  // innermost last
    XmlNodeType type = XmlNodeType_None;
    HRESULT read = S_OK;
    while ((read = reader.object->Read(&type)) == S_OK) {
      if (type == XmlNodeType_Element) {
        std::u16string name;
        if (!ReadName(reader.object, &name)) return 13;
        if (open.size() >= kMaxXmlDepth) return 13;
        Element* element = nullptr;
        if (open.empty()) {
          if (tree != nullptr) return 13;  // a second root
          tree = std::make_unique<Element>(std::move(name));
          element = tree.get();
        } else {
          element = &open.back().element->AddChild(std::move(name));
        }
        const bool empty = reader.object->IsEmptyElement() != FALSE;
        if (!ReadAttributes(reader.object, *element)) return 13;
        if (!empty) open.push_back({element, PositionOf(reader.object)});
      } else if (type == XmlNodeType_EndElement) {
        // Some readers close the elements still open at the end of the input with end nodes of their
        // own, placed where the element started; a real end tag always stands after its start.
        if (open.empty() || PositionOf(reader.object) == open.back().start) return 13;
        open.pop_back();
      }
    }
    if (FAILED(read) || tree == nullptr || !open.empty()) return read == E_OUTOFMEMORY ? 14 : 13;
    *root = std::move(tree);
    return 0;
  } catch (const std::bad_alloc&) {
    return 14;
  }
}

}  // namespace pemberly
