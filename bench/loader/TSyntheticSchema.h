#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A deterministic CIM-XML schema of the full DMTF schema's size and shape,
// one class a file, written below a fresh temporary folder with a schema
// list in superclass order; removed again when the object goes.
class TSyntheticSchema {
public:
    struct TShape {
        int fClasses;
        int fRoots;
        int fAssociationRoots;
        int fAssociations;
        int fMaxDepth;
        int fProperties; // references of associations included
        int fMethods;
        std::size_t fBytes;
    };
    // 1,438 classes, 102 roots, 593 associations, 9 levels, 21,427
    // properties, 1,833 methods, about 31 MB. As in the DMTF files, a class
    // repeats every inherited property and method as a PROPAGATED copy with
    // its origin's qualifiers and texts.
    static TShape FullSchema();

    explicit TSyntheticSchema(const TShape& shape);
    ~TSyntheticSchema();
    TSyntheticSchema(const TSyntheticSchema&) = delete;
    TSyntheticSchema& operator=(const TSyntheticSchema&) = delete;

    const std::string& GetFolder() const { return fFolder; }
    std::string GetListPath() const { return fFolder + "/schema.xml"; }
    // File names in list order.
    const std::vector<std::string>& GetFiles() const { return fFiles; }
    std::size_t GetBytes() const { return fBytes; }
    std::size_t GetElements() const { return fElements; }
    std::size_t GetQualifiers() const { return fQualifiers; }

private:
    struct TClass {
        std::string fName;
        int fParent;
        int fDepth;
        bool fAssociation;
        // The class declaring each property and method, inherited ones first.
        std::vector<int> fPropertyOrigins;
        std::vector<int> fMethodOrigins;
    };

    void PlanClasses(const TShape& shape);
    void PlanMembers(int total, std::vector<int> TClass::*origins);
    int CountMembers(int own, std::vector<int> TClass::*origins);
    std::string MemberDescription(int origin, std::size_t member, std::size_t length);
    std::string ClassText(int index, std::size_t descriptionLength);
    std::string PropertyText(int index, std::size_t k, std::size_t descriptionLength);
    std::string MethodText(int index, std::size_t m, std::size_t descriptionLength);
    std::string Description(std::size_t length);
    std::string Qualifier(const std::string& name, const std::string& type, const std::string& value,
                          const char* flavors = "");
    std::string ArrayQualifier(const std::string& name, int count, const char* prefix);
    void Write(const std::string& name, const std::string& text);

    TShape fShape;
    std::string fFolder;
    std::vector<TClass> fClasses;
    std::vector<std::string> fFiles;
    std::string fText;
    std::size_t fTextOffset;
    std::size_t fBytes;
    std::size_t fElements;
    std::size_t fQualifiers;
};
