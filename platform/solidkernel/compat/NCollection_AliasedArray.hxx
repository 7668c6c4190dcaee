// Stand-in for the OpenCASCADE header NCollection_AliasedArray.hxx, which the packaged 7.6
// headers include but do not ship. The installed libraries were built against the original, so
// this class keeps its data members, their order and its allocator: a byte block from
// Standard::AllocateAligned, an element stride, an element count and an ownership flag. The
// triangulation node arrays derive from it; their out-of-line members live in the libraries and
// read these fields directly.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <NCollection_DefineAlloc.hxx>
#include <NCollection_StlIterator.hxx>
#include <Standard.hxx>
#include <Standard_DimensionMismatch.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_TypeMismatch.hxx>

#include <cstring>

// An array of fixed-size elements whose type is chosen at each access (aliasing the bytes).
template <int MyAlignSize = 16> class NCollection_AliasedArray {
public:
    DEFINE_STANDARD_ALLOC

    // An empty array of elements of the given size.
    NCollection_AliasedArray(Standard_Integer theStride)
        : myData(NULL), myStride(theStride), mySize(0), myDeletable(Standard_False) {
        if (theStride <= 0) throw Standard_RangeError("NCollection_AliasedArray, stride");
    }

    // An owned array of theLength elements of the given size.
    NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
        : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(Standard_True) {
        if (theLength <= 0 || myStride <= 0) throw Standard_RangeError("NCollection_AliasedArray, range");
        myData = allocate(SizeBytes());
    }

    // A copy with its own storage.
    NCollection_AliasedArray(const NCollection_AliasedArray& theOther)
        : myData(NULL), myStride(theOther.myStride), mySize(theOther.mySize),
          myDeletable(Standard_False) {
        if (mySize != 0) {
            myDeletable = Standard_True;
            myData = allocate(SizeBytes());
            *this = theOther;
        }
    }

    NCollection_AliasedArray(NCollection_AliasedArray&& theOther) noexcept
        : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize),
          myDeletable(theOther.myDeletable) {
        theOther.myDeletable = false;
    }

    // A view of caller-owned elements, not copied and never freed here.
    template <typename Type_t>
    NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
        : myData((Standard_Byte*)&theBegin), myStride((int)sizeof(Type_t)), mySize(theLength),
          myDeletable(Standard_False) {
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray, range");
    }

    Standard_Integer Stride() const { return myStride; }
    Standard_Integer Size() const { return mySize; }
    Standard_Integer Length() const { return mySize; }
    Standard_Boolean IsEmpty() const { return mySize == 0; }
    Standard_Integer Lower() const { return 0; }
    Standard_Integer Upper() const { return mySize - 1; }
    Standard_Boolean IsDeletable() const { return myDeletable; }
    Standard_Boolean IsAllocated() const { return myDeletable; }
    Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

    // Copies the bytes of an array of the same shape.
    NCollection_AliasedArray& Assign(const NCollection_AliasedArray& theOther) {
        if (&theOther == this) return *this;
        if (myStride != theOther.myStride || theOther.SizeBytes() != SizeBytes())
            throw Standard_DimensionMismatch("NCollection_AliasedArray::Assign(), arrays have different size");
        if (myData != NULL) memcpy(myData, theOther.myData, SizeBytes());
        return *this;
    }

    // Takes over the other's storage when it owns it, else copies.
    NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
        if (&theOther == this) return *this;
        if (theOther.myDeletable) {
            if (myStride != theOther.myStride)
                throw Standard_DimensionMismatch("NCollection_AliasedArray::Move(), arrays have different stride");
            if (myDeletable) Standard::FreeAligned(myData);
            myDeletable = theOther.myDeletable;
            myData = theOther.myData;
            mySize = theOther.mySize;
            theOther.myDeletable = false;
            return *this;
        }
        return Assign(theOther);
    }

    NCollection_AliasedArray& operator=(const NCollection_AliasedArray& theOther) { return Assign(theOther); }
    NCollection_AliasedArray& operator=(NCollection_AliasedArray&& theOther) { return Move(theOther); }

    // Resizes the owned storage, keeping the leading elements when asked.
    void Resize(Standard_Integer theLength, Standard_Boolean theToCopyData) {
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray::Resize");
        if (mySize == theLength) return;
        const Standard_Integer anOldLen = mySize;
        Standard_Byte* anOldData = myData;
        mySize = theLength;
        if (!theToCopyData && myDeletable) {
            Standard::FreeAligned(myData);
        }
        myData = allocate(SizeBytes());
        if (!theToCopyData) {
            myDeletable = Standard_True;
            return;
        }
        const size_t aLenCopy = size_t(Min(anOldLen, theLength)) * size_t(myStride);
        memcpy(myData, anOldData, aLenCopy);
        if (myDeletable) Standard::FreeAligned(anOldData);
        myDeletable = Standard_True;
    }

    ~NCollection_AliasedArray() {
        if (myDeletable) Standard::FreeAligned(myData);
    }

    const Standard_Byte* value(Standard_Integer theIndex) const {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::value(), out of range index");
        return myData + size_t(myStride) * size_t(theIndex);
    }
    Standard_Byte* changeValue(Standard_Integer theIndex) {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::changeValue(), out of range index");
        return myData + size_t(myStride) * size_t(theIndex);
    }

    template <typename Type_t> void Init(const Type_t& theValue) {
        for (Standard_Integer i = 0; i < mySize; ++i) ChangeValue<Type_t>(i) = theValue;
    }
    template <typename Type_t> const Type_t& Value(Standard_Integer theIndex) const {
        Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(Type_t), "NCollection_AliasedArray::Value(), wrong type");
        return *reinterpret_cast<const Type_t*>(value(theIndex));
    }
    template <typename Type_t> void Value(Standard_Integer theIndex, Type_t& theValue) const {
        theValue = Value<Type_t>(theIndex);
    }
    template <typename Type_t> Type_t& ChangeValue(Standard_Integer theIndex) {
        Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(Type_t), "NCollection_AliasedArray::ChangeValue(), wrong type");
        return *reinterpret_cast<Type_t*>(changeValue(theIndex));
    }
    template <typename Type_t> void SetValue(Standard_Integer theIndex, const Type_t& theItem) {
        ChangeValue<Type_t>(theIndex) = theItem;
    }
    template <typename Type_t> const Type_t& First() const { return Value<Type_t>(0); }
    template <typename Type_t> Type_t& ChangeFirst() { return ChangeValue<Type_t>(0); }
    template <typename Type_t> const Type_t& Last() const { return Value<Type_t>(mySize - 1); }
    template <typename Type_t> Type_t& ChangeLast() { return ChangeValue<Type_t>(mySize - 1); }

protected:
    static Standard_Byte* allocate(Standard_Size theBytes) {
        Standard_Byte* aData = (Standard_Byte*)Standard::AllocateAligned(theBytes, MyAlignSize);
        if (aData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray, allocation failed");
        return aData;
    }

    // The layout the installed libraries expect: do not reorder.
    Standard_Byte* myData;
    Standard_Integer myStride;
    Standard_Integer mySize;
    Standard_Boolean myDeletable;
};

#endif
