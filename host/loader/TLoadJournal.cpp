/*
 * Applies the changes of one load to a namespace and keeps, beside each, a function that takes it
 * back. A change method first reads the state it is about to replace, then makes the change and
 * appends a step to fUndo; a class that would come out the same gets no step. Undo runs the steps
 * from the last to the first and empties the list. That order is needed because later changes rest
 * on earlier ones: a class added and then given an instance refuses to leave the namespace until
 * the instance is gone.
 */
#include "host/loader/TLoadJournal.h"

#include <exception>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMNamespace.h"
#include "host/ILogger.h"
#include "host/TRootObject.h"
#include "host/memory/TMemoryClass.h"
#include "host/memory/TMemoryNamespace.h"

namespace NQOVKSV20 {

namespace {

TContextMap NoContext()
{
    return TContextMap();
}

// The class of this model that would come out of taking source's
// declarations as it is, or null.
TMemoryClass* Unchanged(ICIMClass& existing, const ICIMClass& source)
{
    TMemoryClass* before = dynamic_cast<TMemoryClass*>(&existing);
    const TMemoryClass* after = dynamic_cast<const TMemoryClass*>(&source);
    // HasSameDeclarations looks only at the lists a class declares itself, so the superclasses are
    // compared here, by identity. Both casts are tested first because the later terms dereference
    // them.
    const bool same = before != nullptr && after != nullptr &&
                      before->GetSuperClass(NoContext()) == after->GetSuperClass(NoContext()) &&
                      before->HasSameDeclarations(*after);
    return same ? before : nullptr;
}

} // namespace

TLoadJournal::TLoadJournal(boost::shared_ptr<ICIMNamespace> target, const std::string& fileName)
    : fTarget(target), fFileName(fileName)
{
}

boost::shared_ptr<ICIMQualifierDecl> TLoadJournal::SetQualifierDecl(const std::string& name, const TCIMValue& value,
                                                                    ICIMQualifierDecl::EScope scope,
                                                                    ICIMQualifierDecl::EFlavor flavor)
{
    // Read before the new declaration is made, since afterwards the name would answer with the new
    // one. It is empty when the name was not declared before.
    const boost::shared_ptr<ICIMQualifierDecl> previous = fTarget->GetQualifierDecl(name, NoContext());
    boost::shared_ptr<ICIMQualifierDecl> decl = fTarget->AllocateQualifierDecl(name, value, scope, flavor, NoContext());
    // The step captures this, so the journal must stay at its address for as long as the step is
    // held.
    fUndo.push_back([this, name, previous]() { RestoreQualifierDecl(name, previous); });
    return decl;
}

void TLoadJournal::RestoreQualifierDecl(const std::string& name, const boost::shared_ptr<ICIMQualifierDecl>& previous)
{
    if (TMemoryNamespace* memory = dynamic_cast<TMemoryNamespace*>(fTarget.get())) {
        memory->RestoreQualifierDecl(name, previous);
    } else if (previous) {
        fTarget->AllocateQualifierDecl(previous->GetName(), previous->GetDefaultValue(), previous->GetScope(),
                                       previous->GetFlavor(), NoContext());
    } else {
        TRootObject::GetCoreLogger()->Log(ILogger::kWarning, fFileName + ": the qualifier declaration " + name +
                                                                 " stays: this namespace cannot drop one");
    }
}

void TLoadJournal::AddClass(const boost::shared_ptr<ICIMClass>& added)
{
    added->AddToNamespace(NoContext());
    fUndo.push_back([added]() { added->RemoveFromNamespace(NoContext()); });
}

// The declarations it had are kept in a copy, taken only when the change
// changes something: the same file loaded again costs no copy.
void TLoadJournal::ChangeClass(const boost::shared_ptr<ICIMClass>& existing, const boost::shared_ptr<ICIMClass>& source)
{
    if (TMemoryClass* unchanged = Unchanged(*existing, *source)) {
        // All that ModifyClass does then, without comparing the two again.
        unchanged->DropStaleStaticValues();
        return;
    }
    // This copy is never added to the namespace; it only carries the old declarations and lives as
    // long as the undo step that holds it.
    const boost::shared_ptr<ICIMClass> before =
        fTarget->AllocateClass(existing->GetName(NoContext()), existing->GetSuperClass(NoContext()), NoContext());
    before->ModifyClass(existing, NoContext());
    // Appended before the change is made, so that a ModifyClass that throws part way is still
    // taken back.
    fUndo.push_back([existing, before]() { existing->ModifyClass(before, NoContext()); });
    existing->ModifyClass(source, NoContext());
}

void TLoadJournal::AddInstance(const boost::shared_ptr<ICIMClass>& cimClass,
                               const boost::shared_ptr<ICIMInstance>& instance)
{
    // Asked before AddInstance, which puts the new instance in the place of one with the same
    // path.
    const boost::shared_ptr<ICIMInstance> replaced = fTarget->GetInstance(instance->GetPath(), NoContext());
    cimClass->AddInstance(instance);
    fUndo.push_back([cimClass, instance, replaced]() {
        if (replaced) {
            cimClass->AddInstance(replaced);
        } else {
            cimClass->RemoveInstance(instance);
        }
    });
}

void TLoadJournal::Undo()
{
    for (auto step = fUndo.rbegin(); step != fUndo.rend(); ++step) {
        try {
            (*step)();
        } catch (const std::exception& error) {
            TRootObject::GetCoreLogger()->Log(ILogger::kError,
                                              fFileName + ": a change of the failed file stays: " + error.what());
        }
    }
    fUndo.clear();
}

} // namespace NQOVKSV20
