<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<!-- Persian for the words of Qt's own Quick file and folder dialogs that Qt's Persian catalogues lack. -->
<context>
    <name>FileDialog</name>
    <message>
        <source>File name</source>
        <translation>نام فایل</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>نوع فایل</translation>
    </message>
</context>
</TS>
