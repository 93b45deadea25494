/*
 * Answers the open, pull, close and count requests over snapshots of paths held in
 * TWbemEnumerationContexts. Run picks the handler by method name; an open finds its instances
 * through TWbemInstanceOperations, keeps their paths and answers a first batch, and later pulls
 * move the context's fNext onward through the same list. NextBatch reads, then WriteBatch and
 * WriteEnd write, so errors in reading come before any output. Pull, Close and Count hold their
 * context through TTakenContext, which gives it back on every way out unless it was closed.
 */
#include "unionhost/wbem/pull/TWbemPullOperations.h"

#include <limits>

#include "host/TKSVException.h"
#include "host/memory/TNoCase.h"
#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/TWbemErrorMapper.h"
#include "unionhost/wbem/TWbemParameterReader.h"
#include "unionhost/wbem/instances/TWbemInstanceOperations.h"

namespace NQOVKSV20 {

namespace {

typedef TWbemErrorMapper M;

// The upper bound handed to GetNumber for OperationTimeout and MaxObjectCount.
const unsigned long long kMaxUint32 = std::numeric_limits<unsigned int>::max();

// Chooses which finder of TWbemInstanceOperations an open calls; the instance and the path form of
// an open share one value.
enum EOpen { kEnumerate, kAssociators, kReferences };

// An open operation: what it finds, whether it answers instances, and the
// parameters it takes besides the common ones.
struct TOpenOperation {
    const char* fName;
    EOpen fWhat;
    bool fInstances;
    std::vector<std::string> fParameters;
};

// Joined to each open's own parameters to make the list its parameter reader is given.
const std::vector<std::string> kCommon = {"FilterQueryLanguage", "FilterQuery", "OperationTimeout", "ContinueOnError",
                                          "MaxObjectCount"};

const std::vector<TOpenOperation>& OpenOperations()
{
    // Built at the first call and kept for the life of the process, so the pointers FindOpen
    // answers stay valid.
    static const std::vector<TOpenOperation> operations = {
        {"OpenEnumerateInstances",
         kEnumerate,
         true,
         {"ClassName", "DeepInheritance", "IncludeClassOrigin", "PropertyList"}},
        {"OpenEnumerateInstancePaths", kEnumerate, false, {"ClassName"}},
        {"OpenAssociatorInstances",
         kAssociators,
         true,
         {"InstanceName", "AssocClass", "ResultClass", "Role", "ResultRole", "IncludeClassOrigin", "PropertyList"}},
        {"OpenAssociatorInstancePaths",
         kAssociators,
         false,
         {"InstanceName", "AssocClass", "ResultClass", "Role", "ResultRole"}},
        {"OpenReferenceInstances",
         kReferences,
         true,
         {"InstanceName", "ResultClass", "Role", "IncludeClassOrigin", "PropertyList"}},
        {"OpenReferenceInstancePaths", kReferences, false, {"InstanceName", "ResultClass", "Role"}},
    };
    return operations;
}

const TOpenOperation* FindOpen(const std::string& method)
{
    for (const TOpenOperation& operation : OpenOperations()) {
        // Method names match without regard to case; nullptr tells Run to try the pull, close and
        // count names.
        if (TNoCase::Equal(method, operation.fName)) {
            return &operation;
        }
    }
    return nullptr;
}

std::vector<std::string> Joined(const std::vector<std::string>& first, const std::vector<std::string>& second)
{
    std::vector<std::string> joined(first);
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

const std::vector<std::string> kPullParameters = {"EnumerationContext", "MaxObjectCount"};

// A context taken for one operation, given back when it ends unless closed.
class TTakenContext {
public:
    // If Take throws, the object was never made and its destructor does not run, so a context held
    // by another request is not given back by mistake.
    TTakenContext(TWbemEnumerationContexts& contexts, const std::string& name, const std::string& cimNamespace)
        : fContexts(contexts), fName(name), fContext(contexts.Take(name, cimNamespace))
    {
    }
    ~TTakenContext()
    {
        // Runs on exceptions too: a refused pull leaves the enumeration open, with its timeout
        // restarted.
        if (!fClosed) {
            fContexts.GiveBack(fName);
        }
    }
    // A copy would give the context back twice, and the second time could release it while another
    // request holds it.
    TTakenContext(const TTakenContext&) = delete;
    TTakenContext& operator=(const TTakenContext&) = delete;

    TWbemEnumerationContexts::TContext& operator*() const { return *fContext; }
    void Close()
    {
        fContexts.Close(fName);
        fClosed = true;
    }

private:
    TWbemEnumerationContexts& fContexts;
    std::string fName;
    TWbemEnumerationContexts::TContextPtr fContext;
    bool fClosed = false;
};
const std::vector<std::string> kContextParameters = {"EnumerationContext"};

} // namespace

TWbemPullOperations::TWbemPullOperations(const TWbemInstanceOperations& instances, TWbemEnumerationContexts& contexts)
    : fInstances(instances), fContexts(contexts)
{
}

bool TWbemPullOperations::Run(const TWbemRequest& request, TWbemInstanceScope& scope,
                              const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out)
{
    const std::string& method = request.fMethod;
    // The opens are looked up in the table; the others are compared by name here.
    if (FindOpen(method) != nullptr) {
        Open(request, scope, where, out);
    } else if (TNoCase::Equal(method, "PullInstancesWithPath") || TNoCase::Equal(method, "PullInstancePaths") ||
               TNoCase::Equal(method, "PullInstances")) {
        Pull(request, scope, where, out);
    } else if (TNoCase::Equal(method, "CloseEnumeration")) {
        Close(request, scope);
    } else if (TNoCase::Equal(method, "EnumerationCount")) {
        Count(request, scope, out);
    } else {
        return false;
    }
    return true;
}

void TWbemPullOperations::Open(const TWbemRequest& request, TWbemInstanceScope& scope,
                               const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out)
{
    // Run calls this only after FindOpen has found the method, so the pointer is not null.
    const TOpenOperation& operation = *FindOpen(request.fMethod);
    const TWbemParameterReader parameters(request, Joined(operation.fParameters, kCommon));
    CheckOpenOptions(parameters);
    unsigned long long seconds = 0;
    // Whether a timeout was given is kept apart from its value, because CheckTimeout refuses a
    // given 0 but answers the default for one left out.
    const bool timeoutGiven = parameters.GetNumber("OperationTimeout", kMaxUint32, seconds);
    unsigned long long count = 0;
    // Unlike a pull, an open may leave this out. With a count of 0 it answers no objects, only the
    // context's name, or the end at once if nothing was found.
    parameters.GetNumber("MaxObjectCount", kMaxUint32, count);

    TWbemEnumerationContexts::TContext context;
    // Checked before the search, so that a refused timeout costs no enumeration.
    context.fTimeout = fContexts.CheckTimeout(timeoutGiven, seconds);
    context.fNamespace = scope.GetPath();
    context.fInstances = operation.fInstances;
    context.fFlags = TWbemInstanceOperations::InstanceFlags(parameters);
    TWbemInstanceScope::TInstances found;
    switch (operation.fWhat) {
    case kEnumerate:
        found = fInstances.Enumerate(parameters, scope, context.fFlags);
        break;
    case kAssociators:
        found = fInstances.Associated(parameters, scope, "InstanceName");
        break;
    case kReferences:
        found = fInstances.Referring(parameters, scope, "InstanceName");
        break;
    }
    for (const boost::shared_ptr<ICIMInstance>& instance : found) {
        // Only the paths go into the snapshot; NextBatch reads the instances of the first batch
        // again, just as it does for later pulls.
        context.fPaths.push_back(instance->GetPath());
    }
    // The batch is read and the context kept before anything is written, so
    // that a refusal (too many open) is the whole answer.
    const TBatch batch = NextBatch(context, count, scope);
    // Copied out because the next line may move the context away, and WriteBatch still needs the
    // flags.
    const TClassFlags flags = context.fFlags;
    // An enumeration that fits in its first batch is never stored: it takes no place under the
    // limit and needs no close.
    const std::string name = batch.fEnd ? std::string() : fContexts.Open(std::move(context));
    WriteBatch(batch, flags, true, where, out);
    WriteEnd(name, batch.fEnd, out);
}

void TWbemPullOperations::Pull(const TWbemRequest& request, TWbemInstanceScope& scope,
                               const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, kPullParameters);
    const std::string name = parameters.GetString("EnumerationContext", true);
    unsigned long long count = 0;
    // A count of 0 is accepted if given: such a pull answers no objects but restarts the timeout.
    if (!parameters.GetNumber("MaxObjectCount", kMaxUint32, count)) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "parameter MaxObjectCount: is required");
    }
    // Held to the end of the method; another request that names this context meanwhile is refused.
    TTakenContext taken(fContexts, name, scope.GetPath());
    TWbemEnumerationContexts::TContext& context = *taken;
    const bool wantsInstances = !TNoCase::Equal(request.fMethod, "PullInstancePaths");
    // An enumeration opened for instances may be pulled with or without paths, even in turn, but
    // not as paths alone. The check comes before NextBatch, so a wrong pull does not move the
    // position.
    if (wantsInstances != context.fInstances) {
        throw TWbemCimError(M::kCimErrInvalidEnumerationContext, TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "enumeration \"" + name + "\" was opened for " +
                                (context.fInstances ? "instances" : "paths") + "; " + request.fMethod +
                                " cannot pull from it");
    }
    const TBatch batch = NextBatch(context, count, scope);
    WriteBatch(batch, context.fFlags, !TNoCase::Equal(request.fMethod, "PullInstances"), where, out);
    // The last batch closes the enumeration itself, and a later pull or close of that name is
    // refused. Until then each pull answers the same name it was given.
    if (batch.fEnd) {
        taken.Close();
    }
    WriteEnd(batch.fEnd ? std::string() : name, batch.fEnd, out);
}

void TWbemPullOperations::Close(const TWbemRequest& request, TWbemInstanceScope& scope)
{
    const TWbemParameterReader parameters(request, kContextParameters);
    // Taken first so that an unknown name, another namespace or a pull under way is an error;
    // TWbemEnumerationContexts::Close alone would check none of these.
    TTakenContext taken(fContexts, parameters.GetString("EnumerationContext", true), scope.GetPath());
    taken.Close();
}

void TWbemPullOperations::Count(const TWbemRequest& request, TWbemInstanceScope& scope, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, kContextParameters);
    // Counting takes the context like a pull, so it is refused during one and restarts the timeout
    // when it ends.
    const TTakenContext taken(fContexts, parameters.GetString("EnumerationContext", true), scope.GetPath());
    const TWbemEnumerationContexts::TContext& context = *taken;
    // The snapshot knows how many are left.
    out.WriteValue(TCIMValue(static_cast<unsigned long long>(context.fPaths.size() - context.fNext)));
}

void TWbemPullOperations::CheckOpenOptions(const TWbemParameterReader& parameters)
{
    // An empty string passes as no filter.
    if (!parameters.GetString("FilterQueryLanguage", false).empty() ||
        !parameters.GetString("FilterQuery", false).empty()) {
        throw TWbemCimError(M::kCimErrFilteredEnumerationNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "this server answers enumerations without a filter query");
    }
    if (parameters.GetBoolean("ContinueOnError", false)) {
        throw TWbemCimError(M::kCimErrContinuationOnErrorNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "this server ends an enumeration at its first error; ask with ContinueOnError FALSE");
    }
}

TWbemPullOperations::TBatch TWbemPullOperations::NextBatch(TWbemEnumerationContexts::TContext& context,
                                                           unsigned long long count, TWbemInstanceScope& scope)
{
    TBatch batch;
    // The limit counts entries answered, not paths looked at. With paths A, B, C, a count of 2 and
    // B gone, the batch is A and C, and fNext ends at 3.
    while (batch.fPaths.size() < count && context.fNext < context.fPaths.size()) {
        const TCIMReference& path = context.fPaths[context.fNext++];
        if (!context.fInstances) {
            batch.fPaths.push_back(path);
            continue;
        }
        const boost::shared_ptr<ICIMInstance> instance = scope.Get(path);
        // The namespaces do not change while served; an instance gone
        // meanwhile is no longer part of the answer.
        if (instance) {
            // Pushed for instances as well, since the loop measures the batch by fPaths.
            batch.fPaths.push_back(path);
            batch.fInstances.push_back(instance);
        }
    }
    // Judged by position, so a batch that takes the last path ends the sequence without one more
    // empty pull: 4 paths at a count of 2 take two batches. If only paths of vanished instances
    // remain, the next batch is empty and marks the end.
    batch.fEnd = context.fNext >= context.fPaths.size();
    return batch;
}

void TWbemPullOperations::WriteBatch(const TBatch& batch, const TClassFlags& flags, bool withPaths,
                                     const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out)
{
    // NextBatch fills fPaths alone for a path context and both lists in step for an instance
    // context. No instances therefore means either a path batch or an empty one, for which this
    // loop writes nothing.
    if (batch.fInstances.empty()) {
        for (const TCIMReference& path : batch.fPaths) {
            out.WriteInstancePath(path, where);
        }
    }
    for (const boost::shared_ptr<ICIMInstance>& instance : batch.fInstances) {
        if (withPaths) {
            out.WriteInstanceWithPath(*instance, where, flags);
        } else {
            out.WriteInstance(*instance, flags);
        }
    }
}

void TWbemPullOperations::WriteEnd(const std::string& contextName, bool endOfSequence, TCimXmlWriter& out)
{
    // Must follow WriteBatch, as the objects belong to the return value and the two output
    // parameters come after it.
    out.EndReturnValue();
    // At the end the context name is ignored and a default TCIMValue is written in its place.
    out.WriteParamValue("EnumerationContext", "string", endOfSequence ? TCIMValue() : TCIMValue(contextName));
    out.WriteParamValue("EndOfSequence", "boolean", TCIMValue(endOfSequence));
}

} // namespace NQOVKSV20
