// The exception classes of the class library as a Microsoft-ABI host's own
// library defines them, declared here from their observable shape and not
// taken from the module's headers: the module must match them by their
// decorated names and dispose of them through their own virtual tables.
// GetRuntimeClass first, the scalar deleting destructor second,
// m_bAutoDelete right after the table pointer.
#pragma once

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    unsigned int m_wSchema;
    void* m_pfnCreateObject;
    CRuntimeClass* m_pBaseClass;
};

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const { return nullptr; }
    virtual ~CObject() = default;

protected:
    CObject() = default;
};

class CException : public CObject {
public:
    explicit CException(int autoDelete = 1) : m_bAutoDelete(autoDelete) {}
    void Delete() {
        if (m_bAutoDelete > 0) delete this;
    }
    int m_bAutoDelete;

protected:
    int m_bReadyForDelete = 0;
};

class CFileException : public CException {
public:
    enum { generic = 1, fileNotFound = 2, accessDenied = 5 };
    explicit CFileException(int cause = generic, long osError = -1, int autoDelete = 1)
        : CException(autoDelete), m_cause(cause), m_lOsError(osError) {}
    int m_cause;
    long m_lOsError;
};

class CMemoryException : public CException {
public:
    CMemoryException() = default;
};
